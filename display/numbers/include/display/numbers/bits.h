// The 80-bit extended format as a bit pattern: a 64-bit significand with an
// explicit integer bit, and the sign with a 15-bit exponent (bias 16383);
// the formats' constants; the one wide product.
#pragma once

#include <cstdint>

namespace display {

struct Bits80 {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
  bool operator==(const Bits80&) const = default;
};

// The formats' exponent fields: the bias, and the field of infinities and
// NaNs. The extended format's significand has 64 bits, its integer bit
// included; a double's fraction 52 bits, a float's 23, both without it.
inline constexpr int ext_bias = 16383;
inline constexpr unsigned ext_special_exponent = 0x7fff;
inline constexpr int double_bias = 1023;
inline constexpr unsigned double_special_exponent = 0x7ff;
inline constexpr int double_fraction_bits = 52;
inline constexpr int float_bias = 127;
inline constexpr unsigned float_special_exponent = 0xff;
inline constexpr int float_fraction_bits = 23;
// The extended field of 2^63, the value of the top bit of a significand
// read as an integer.
inline constexpr int integer_exponent = ext_bias + 63;
// A denormal double or float is its fraction times 2^-1074 or 2^-149; the
// smallest extended denormal is 2^-16445.
inline constexpr int double_denormal_scale = double_bias - 1 + double_fraction_bits;
inline constexpr int float_denormal_scale = float_bias - 1 + float_fraction_bits;
inline constexpr int smallest_denormal_exponent = -(ext_bias - 1) - 63;

// The 64 x 64 -> 128-bit product: one instruction where the machine has it,
// else four 32-bit products (WebAssembly, where 128-bit arithmetic is a
// library call; DISPLAY_SOFT_LIMBS forces them anywhere, to test them).
struct U128 {
  std::uint64_t hi, lo;
};
[[gnu::always_inline]] inline U128 wide_product(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__) && (defined(__x86_64__) || defined(__aarch64__)) && !defined(DISPLAY_SOFT_LIMBS)
  __extension__ using u128 = unsigned __int128;
  const u128 p = static_cast<u128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
#endif
}

// Bits of the x87 status word: the sticky fault flags.
namespace x87_flags {
inline constexpr unsigned invalid = 0x01;
inline constexpr unsigned denormal = 0x02;
inline constexpr unsigned divide_by_zero = 0x04;
inline constexpr unsigned overflow = 0x08;
inline constexpr unsigned underflow = 0x10;
inline constexpr unsigned inexact = 0x20;
}  // namespace x87_flags

}  // namespace display
