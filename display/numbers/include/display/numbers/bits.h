// The 80-bit extended format as a bit pattern: a 64-bit significand with an
// explicit integer bit, and the sign with a 15-bit exponent (bias 16383).
#pragma once

#include <cstdint>

namespace display {

struct Bits80 {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
  bool operator==(const Bits80&) const = default;
};

// std::bit_cast, which not every standard library has yet.
template <typename To, typename From>
constexpr To bit_cast(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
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
