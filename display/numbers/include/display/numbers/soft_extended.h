// A software 80-bit extended type with the semantics of the x87 at 64-bit
// precision: a 64-bit significand with an explicit integer bit, a 15-bit
// exponent, round to nearest even, denormals, the x87's NaN and infinity
// rules, and sticky fault flags of its own (one set per thread).
//
// The significand is kept as the 80-bit pattern's own and the sign and
// exponent in a working form of their own (see the class), converted to and
// from the pattern by bits() and from_bits(). The common case (finite,
// normal operands and result) is inlined whole, since a call per operation
// would cost more than the operation; the rest is in soft_extended.cpp.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "display/numbers/bits.h"

namespace display {

class SoftExtended;

namespace soft {

// The sticky flags of this thread, in the x87 status word's bit positions.
extern thread_local unsigned flags;
inline void raise(unsigned f) { flags |= f; }

using u64 = std::uint64_t;

// The 128 / 64-bit quotient (the product is display::wide_product): one
// instruction where the machine has it, else 32-bit limbs (WebAssembly,
// where 128-bit arithmetic is a library call; DISPLAY_SOFT_LIMBS forces them
// anywhere, to test them).
//
// (hi:lo) / d for a divisor with its top bit set and hi < d; the remainder
// goes to r.
[[gnu::always_inline]] inline u64 divide(u64 hi, u64 lo, u64 d, u64& r) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(DISPLAY_SOFT_LIMBS)
  u64 q;
  asm("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
  return q;
#else
  // Two steps of 64 / 32 bits (long division in base 2^32).
  constexpr u64 b = 1ull << 32;
  const u64 d1 = d >> 32, d0 = d & 0xffffffffu;
  const u64 n1 = lo >> 32, n0 = lo & 0xffffffffu;
  u64 q1 = hi / d1, rhat = hi - q1 * d1;
  while (q1 >= b || q1 * d0 > ((rhat << 32) | n1)) {
    --q1;
    rhat += d1;
    if (rhat >= b) break;
  }
  const u64 n21 = (hi << 32) + n1 - q1 * d;
  u64 q0 = n21 / d1;
  rhat = n21 - q0 * d1;
  while (q0 >= b || q0 * d0 > ((rhat << 32) | n0)) {
    --q0;
    rhat += d1;
    if (rhat >= b) break;
  }
  r = (n21 << 32) + n0 - q0 * d;
  return (q1 << 32) + q0;
#endif
}

// Every result the inlined paths do not take goes through here: `exponent`
// is the biased exponent of `significand` (top bit set) taken without
// limits, `rest` the bits below it (top bit the half, any other bit sticky).
SoftExtended round_and_pack(bool negative, int exponent, u64 significand, u64 rest);

// The operations in full, for any operands. Those the inlined paths fall
// back on take each value as its two words (significand, sign and code) and
// give a result's significand back with its code in `code`: on WebAssembly a
// value passed or returned whole goes through memory, and so would the
// inlined path's own values and results, slow path taken or not.
u64 add_slow(u64 a_significand, u64 a_code, u64 b_significand, u64 b_code, bool subtract, u64& code);
u64 multiply_slow(u64 a_significand, u64 a_code, u64 b_significand, u64 b_code, u64& code);
u64 divide_slow(u64 a_significand, u64 a_code, u64 b_significand, u64 b_code, u64& code);
SoftExtended sqrt_of(SoftExtended a);
double to_double_slow(u64 significand, u64 code);
float to_float_slow(u64 significand, u64 code);
SoftExtended from_double_slow(double d);
SoftExtended from_float_slow(float f);
enum class Rounding { nearest, toward_zero, down };
// The integral value in the given direction (nearest: ties to even).
SoftExtended integral(SoftExtended a, Rounding rounding);
// The nearest integer, ties to even; the integer indefinite (INT64_MIN) and
// invalid where there is none in 64 bits.
std::int64_t to_integer(SoftExtended a);
// a * 2^n, rounded like any result.
SoftExtended scale(SoftExtended a, int n);

// Comparisons with a NaN or an infinity: -1, 0, 1, or 2 for unordered.
int compare_slow(u64 a_significand, u64 a_code, u64 b_significand, u64 b_code, bool signalling);

}  // namespace soft

class SoftExtended {
 public:
  // The significand is the 80-bit pattern's own. Beside it, one 64-bit word
  // holds the sign (bit 63) and in its low 32 bits the exponent's code: a normal
  // exponent e (1 to 0x7ffe) is kept as e + normal_offset, zeros and
  // denormals as 0, infinities and NaNs as special. The codes are far enough
  // apart that a single range check on a result's code also catches every
  // operand that is not normal: the sum of two codes, as a product takes
  // them, lands in the normal range only when both are normal, and two
  // addends whose codes are less than 64 apart are either both normal or
  // give a result code outside that range.
  static constexpr std::uint64_t sign_bit = 1ull << 63;
  static constexpr std::uint32_t normal_offset = 1u << 16;
  static constexpr std::uint32_t special = 1u << 17;
  // The exponent's code of a sign-and-code word.
  static constexpr std::uint32_t exponent_code(std::uint64_t code) { return static_cast<std::uint32_t>(code); }

  // An exact result before rounding: the sign-and-code word, the
  // significand (top bit set) and the bits below it (top bit the half, any
  // other bit sticky). The inlined paths take it when its code is normal;
  // the slow paths make it from operands with denormals normalized (codes
  // at or below normal_offset) and round it in full.
  struct Exact {
    std::uint64_t code, significand, rest;
  };
  constexpr SoftExtended() = default;
  template <std::integral T>
  SoftExtended(T value) {
    if (value == 0) return;
    const bool negative = value < 0;
    std::uint64_t m = static_cast<std::uint64_t>(value);
    if (negative) m = 0 - m;
    const int shift = std::countl_zero(m);
    significand = m << shift;
    code = (negative ? sign_bit : 0) | (normal_offset + ext_bias + 63 - static_cast<std::uint32_t>(shift));
  }
  [[gnu::always_inline]] SoftExtended(double value) {
    const std::uint64_t b = std::bit_cast<std::uint64_t>(value);
    const std::uint32_t e = (b >> 52) & 0x7ff;
    if (e - 1 < 0x7fe) [[likely]] {
      significand = (1ull << 63) | (b << 11);
      code = (b & sign_bit) | (e + (normal_offset + ext_bias - double_bias));
    } else {
      *this = soft::from_double_slow(value);
    }
  }
  [[gnu::always_inline]] SoftExtended(float value) {
    const std::uint32_t b = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t e = (b >> 23) & 0xff;
    if (e - 1 < 0xfe) [[likely]] {
      significand = (1ull << 63) | (static_cast<std::uint64_t>(b) << 40);
      code = (static_cast<std::uint64_t>(b >> 31) << 63) | (e + (normal_offset + ext_bias - float_bias));
    } else {
      *this = soft::from_float_slow(value);
    }
  }
  // A value from its two words, as the class keeps them.
  [[gnu::always_inline]] static constexpr SoftExtended from_words(std::uint64_t significand, std::uint64_t code) {
    SoftExtended x;
    x.significand = significand;
    x.code = code;
    return x;
  }
  static constexpr SoftExtended from_bits(Bits80 bits) {
    const std::uint32_t e = bits.sign_exponent & ext_special_exponent;
    SoftExtended x;
    x.significand = bits.significand;
    x.code = (static_cast<std::uint64_t>(bits.sign_exponent >> 15) << 63) |
             (e == 0                      ? 0u
              : e == ext_special_exponent ? special
                                          : e + normal_offset);
    return x;
  }
  constexpr Bits80 bits() const {
    const std::uint32_t e = exponent_code(code);
    const std::uint32_t field = e == 0 ? 0u : e == special ? ext_special_exponent : e - normal_offset;
    return {significand, static_cast<std::uint16_t>(((code >> 48) & 0x8000u) | field)};
  }
  constexpr bool negative() const { return (code & sign_bit) != 0; }

  // The rounding stores: to nearest even, with the x87's overflow and
  // underflow.
  [[gnu::always_inline]] explicit operator double() const {
    const std::uint32_t e = exponent_code(code);
    // Below the top binade of doubles: the rounding cannot overflow.
    if (e - (normal_offset + ext_bias - (double_bias - 1)) < 2045) [[likely]] {
      std::uint64_t fraction = significand >> 11;
      const std::uint64_t rest = significand & 0x7ff;
      // Up when rest + (fraction & 1) exceeds half, without a branch.
      fraction += (rest + 0x3ff + (fraction & 1)) >> 11;
      // A carry out of the significand steps the exponent up by itself.
      return std::bit_cast<double>(
          (code & sign_bit) + (static_cast<std::uint64_t>(e - (normal_offset + ext_bias - (double_bias - 1))) << 52) +
          fraction);
    }
    return soft::to_double_slow(significand, code);
  }
  // The value rounded to a double and held extended again, as
  // SoftExtended(static_cast<double>(x)) has it, without the double's bits.
  [[gnu::always_inline]] SoftExtended rounded_to_double() const {
    const std::uint32_t e = exponent_code(code);
    if (e - (normal_offset + ext_bias - (double_bias - 1)) < 2045) [[likely]] {
      const std::uint64_t kept = significand & ~0x7ffull;
      const std::uint64_t up = ((significand & 0x7ff) + 0x3ff + ((significand >> 11) & 1)) >> 11 << 11;
      // Rounded up from all ones: the next power of two.
      const std::uint64_t m = kept + up;
      const std::uint64_t carry = m < kept;
      return from_words(m | (carry << 63), code + carry);
    }
    return SoftExtended(soft::to_double_slow(significand, code));
  }
  [[gnu::always_inline]] explicit operator float() const {
    const std::uint32_t e = exponent_code(code);
    if (e - (normal_offset + ext_bias - (float_bias - 1)) < 253) [[likely]] {
      std::uint64_t fraction = significand >> 40;
      const std::uint64_t rest = significand & 0xffffffffffull;
      fraction += (rest + 0x7fffffffffull + (fraction & 1)) >> 40;
      return std::bit_cast<float>(static_cast<std::uint32_t>(code >> 32 & 0x80000000u) +
                                  ((e - (normal_offset + ext_bias - (float_bias - 1))) << 23) +
                                  static_cast<std::uint32_t>(fraction));
    }
    return soft::to_float_slow(significand, code);
  }

  [[gnu::always_inline]] SoftExtended operator-() const {
    SoftExtended x = *this;
    x.code ^= sign_bit;
    return x;
  }
  SoftExtended operator+() const { return *this; }

  [[gnu::always_inline]] friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, false); }
  [[gnu::always_inline]] friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, b, true); }
  [[gnu::always_inline]] friend SoftExtended operator*(SoftExtended a, SoftExtended b) {
    // By a normal power of two written in the code (x * 2): exact, the
    // exponent moved and nothing rounded.
    if (constant_power_of_two(b)) {
      const std::uint64_t c = a.code + b.code - (normal_offset + ext_bias);
      if (normal(c)) [[likely]]
        return from_words(a.significand, c);
      return multiplied_in_full(a, b);
    }
    const Exact r = exact_product(a, b);
    if (normal(r.code)) [[likely]]
      return rounded(r);
    return multiplied_in_full(a, b);
  }
  [[gnu::always_inline]] friend SoftExtended operator/(SoftExtended a, SoftExtended b) {
    // By a normal power of two written in the code (x / 256): exact as well.
    if (constant_power_of_two(b)) {
      const std::uint64_t c =
          ((a.code ^ b.code) & sign_bit) | (exponent_code(a.code) - exponent_code(b.code) + normal_offset + ext_bias);
      if (normal(c)) [[likely]]
        return from_words(a.significand, c);
      return divided_in_full(a, b);
    }
    const std::uint32_t ea = exponent_code(a.code), eb = exponent_code(b.code);
    if (ea - (normal_offset + 1) < 0x7ffe && eb - (normal_offset + 1) < 0x7ffe) {
      const Exact r = exact_quotient(a, b);
      if (normal(r.code)) [[likely]]
        return rounded(r);
    }
    return divided_in_full(a, b);
  }
  SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
  SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
  SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
  SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

  friend bool operator==(SoftExtended a, SoftExtended b) { return compare(a, b, false) == 0; }
  friend bool operator!=(SoftExtended a, SoftExtended b) { return compare(a, b, false) != 0; }
  friend bool operator<(SoftExtended a, SoftExtended b) { return compare(a, b, true) == -1; }
  friend bool operator>(SoftExtended a, SoftExtended b) { return compare(a, b, true) == 1; }
  friend bool operator<=(SoftExtended a, SoftExtended b) {
    const int c = compare(a, b, true);
    return c == -1 || c == 0;
  }
  friend bool operator>=(SoftExtended a, SoftExtended b) {
    const int c = compare(a, b, true);
    return c == 1 || c == 0;
  }

  std::uint64_t significand = 0;
  std::uint64_t code = 0;

 private:
  // Whether a result's code (sign aside) is that of an exponent from 1 to
  // 0x7ffd, where rounding cannot overflow.
  [[gnu::always_inline]] static bool normal(std::uint64_t c) { return exponent_code(c) - (normal_offset + 1) < 0x7ffd; }
  // Whether b is a normal power of two the compiler knows (a constant).
  [[gnu::always_inline]] static bool constant_power_of_two(SoftExtended b) {
    return __builtin_constant_p(b.significand) && b.significand == 1ull << 63 &&
           exponent_code(b.code) - (normal_offset + 1) < 0x7ffe;
  }
  [[gnu::always_inline]] static SoftExtended added_in_full(SoftExtended a, SoftExtended b, bool subtract) {
    std::uint64_t c;
    const std::uint64_t m = soft::add_slow(a.significand, a.code, b.significand, b.code, subtract, c);
    return from_words(m, c);
  }
  [[gnu::always_inline]] static SoftExtended multiplied_in_full(SoftExtended a, SoftExtended b) {
    std::uint64_t c;
    const std::uint64_t m = soft::multiply_slow(a.significand, a.code, b.significand, b.code, c);
    return from_words(m, c);
  }
  [[gnu::always_inline]] static SoftExtended divided_in_full(SoftExtended a, SoftExtended b) {
    std::uint64_t c;
    const std::uint64_t m = soft::divide_slow(a.significand, a.code, b.significand, b.code, c);
    return from_words(m, c);
  }
  // Rounds a normal result to nearest even: up when rest is above half, a
  // tie with an odd significand counting as above.
  [[gnu::always_inline]] static SoftExtended rounded(Exact r) {
    const std::uint64_t up = (r.rest | (r.significand & 1)) > 1ull << 63;
    SoftExtended x = from_words(r.significand + up, r.code);
    if (x.significand == 0) [[unlikely]] {  // all ones rounded up
      x.significand = 1ull << 63;
      ++x.code;
    }
    return x;
  }
  // -1, 0 or 1, or 2 for unordered. Signalling comparisons (<, <=, >, >=)
  // raise invalid for any NaN, the others for signalling NaNs only.
  [[gnu::always_inline]] static int compare(SoftExtended a, SoftExtended b, bool signalling) {
    const std::uint32_t ea = exponent_code(a.code), eb = exponent_code(b.code);
    if (ea == special || eb == special)
      return soft::compare_slow(a.significand, a.code, b.significand, b.code, signalling);
    const bool na = a.negative(), nb = b.negative();
    const bool za = a.significand == 0, zb = b.significand == 0;
    if (za && zb) return 0;
    if (na != nb) return na ? -1 : 1;
    int m = ea != eb ? (ea < eb ? -1 : 1) : a.significand == b.significand ? 0 : a.significand < b.significand ? -1 : 1;
    return na ? -m : m;
  }

  [[gnu::always_inline]] static SoftExtended add(SoftExtended a, SoftExtended b, bool subtract) {
    const Exact r = exact_sum(a, subtract ? -b : b);
    if (normal(r.code)) [[likely]]
      return rounded(r);
    return added_in_full(a, b, subtract);
  }

 public:
  // The exact cores, for the inlined paths and the slow ones alike.
  // The exact product of two finite non-zero values, significands normalized.
  [[gnu::always_inline]] static Exact exact_product(SoftExtended a, SoftExtended b) {
    const U128 p = wide_product(a.significand, b.significand);
    // The product of two significands in [1, 2) lies in [1, 4): normalized
    // by a shift of 0 or 1, without a branch.
    const std::uint32_t low = static_cast<std::uint32_t>(~p.hi >> 63);
    const std::uint64_t hi = (p.hi << low) | ((p.lo >> 63) & low);
    const std::uint64_t lo = p.lo << low;
    // The sign bits add to their exclusive or, the exponents to the product's.
    return {a.code + b.code - (normal_offset + ext_bias - 1) - low, hi, lo};
  }
  // The quotient, with the rest that rounds it exactly.
  [[gnu::always_inline]] static Exact exact_quotient(SoftExtended a, SoftExtended b) {
    std::uint64_t c =
        ((a.code ^ b.code) & sign_bit) | (exponent_code(a.code) - exponent_code(b.code) + normal_offset + ext_bias);
    std::uint64_t r, q;
    if (a.significand >= b.significand) {
      q = soft::divide(a.significand >> 1, a.significand << 63, b.significand, r);
    } else {
      q = soft::divide(a.significand, 0, b.significand, r);
      --c;
    }
    // The remainder against half the divisor gives the rounding bits exactly.
    const std::uint64_t other = b.significand - r;
    const std::uint64_t rest = r == 0 ? 0 : r < other ? 1 : r == other ? 1ull << 63 : (1ull << 63) | 1;
    return {c, q, rest};
  }
  // The exact sum; significand 0 for an exact cancellation. For operands
  // that are not normal it is garbage with a code outside the normal range.
  [[gnu::always_inline]] static Exact exact_sum(SoftExtended a, SoftExtended b) {
    const std::uint32_t ea = exponent_code(a.code), eb = exponent_code(b.code);
    // The larger magnitude first (exponent, then significand); the result
    // takes its sign, and a difference never changes sign.
    const std::int32_t difference = static_cast<std::int32_t>(ea - eb);
    const bool swap = difference < 0 || (difference == 0 && b.significand > a.significand);
    const std::uint64_t m_large = swap ? b.significand : a.significand;
    const std::uint64_t m_small = swap ? a.significand : b.significand;
    std::uint64_t c = swap ? b.code : a.code;
    const std::uint32_t d = static_cast<std::uint32_t>(swap ? -difference : difference);
    // The smaller aligned to the larger: bhi, blo, with anything shifted out
    // below blo folded into its last bit (below 64 places nothing is: blo is
    // m_small << (64 - d), and nothing when d is 0).
    std::uint64_t bhi, blo;
    if (d < 64) [[likely]] {
      bhi = m_small >> d;
      blo = (m_small << ((0 - d) & 63)) & (0 - static_cast<std::uint64_t>(d != 0));
    } else {
      // A zero or a denormal as the inlined path has it (code 0) sits far
      // from any other code but not always from its value: the slow path,
      // which normalizes it, takes the sum.
      const std::uint64_t small_code = swap ? a.code : b.code;
      if (exponent_code(small_code) == 0) return {0, 0, 0};
      bhi = 0;
      if (d < 128) {
        const std::uint64_t lost = d == 64 ? 0 : m_small << (128 - d);
        blo = (m_small >> (d - 64)) | (lost != 0 ? 1 : 0);
      } else {
        blo = m_small != 0 ? 1 : 0;
      }
    }
    if (((a.code ^ b.code) & sign_bit) == 0) {
      // A carry out: one place to the right, sticky kept.
      const std::uint64_t sum = m_large + bhi;
      const bool carry = sum < m_large;
      const std::uint64_t lo = carry ? (sum << 63) | (blo >> 1) | (blo & 1) : blo;
      const std::uint64_t hi = carry ? (sum >> 1) | (1ull << 63) : sum;
      return {c + carry, hi, lo};
    }
    const std::uint64_t lo = 0 - blo;
    const std::uint64_t hi = m_large - bhi - (blo != 0);
    if (hi == 0) [[unlikely]] {
      // Cancelled to zero, or to less than one unit of the larger.
      if (lo == 0) return {0, 0, 0};
      const int shift = std::countl_zero(lo);
      return {c - 64 - static_cast<std::uint64_t>(shift), lo << shift, 0};
    }
    const int shift = __builtin_clzll(hi);
    return {c - static_cast<std::uint64_t>(shift), (hi << shift) | ((lo >> (63 - shift)) >> 1), lo << shift};
  }
};

}  // namespace display
