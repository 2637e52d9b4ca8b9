// A software 80-bit extended type with the semantics of the x87 at 64-bit
// precision: a 64-bit significand with an explicit integer bit, a 15-bit
// exponent, round to nearest even, denormals, the x87's NaN and infinity
// rules, and sticky fault flags of its own (one set per thread).
//
// The value is kept as the 80-bit pattern itself, so a function that works on
// the pattern serves this type and the hardware `long double` alike. The
// common case (finite, normal operands and result) is inlined whole, since a
// call per operation would cost more than the operation; the rest is in
// soft_extended.cpp.
#pragma once

#include <bit>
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

struct U128 {
  u64 hi, lo;
};

// The 64 x 64 -> 128-bit product, and below the 128 / 64-bit quotient: one
// instruction where the machine has them, else 32-bit limbs (WebAssembly,
// where 128-bit arithmetic is a library call; DISPLAY_SOFT_LIMBS forces them
// anywhere, to test them).
[[gnu::always_inline]] inline U128 multiply(u64 a, u64 b) {
#if defined(__SIZEOF_INT128__) && (defined(__x86_64__) || defined(__aarch64__)) && !defined(DISPLAY_SOFT_LIMBS)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<u64>(p >> 64), static_cast<u64>(p)};
#else
  // 32-bit limbs: where a 128-bit product is a library call.
  const u64 a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u64 middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
#endif
}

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

// Every result goes through here when it is not the common case: `exponent`
// is the biased exponent of `significand` (top bit set) taken without limits,
// `rest` the bits below it (top bit the half, any other bit sticky).
SoftExtended round_and_pack(bool negative, int exponent, u64 significand, u64 rest);

SoftExtended add_slow(SoftExtended a, SoftExtended b, bool subtract);
SoftExtended multiply_slow(SoftExtended a, SoftExtended b);
SoftExtended divide_slow(SoftExtended a, SoftExtended b);
SoftExtended sqrt_of(SoftExtended a);
double to_double_slow(SoftExtended a);
float to_float_slow(SoftExtended a);
SoftExtended from_double_slow(double d);
SoftExtended from_float_slow(float f);
enum class Rounding { nearest, toward_zero, down };
// The integral value in the given direction (nearest: ties to even).
SoftExtended integral(SoftExtended a, Rounding rounding);
// The nearest integer, ties to even, for |a| < 2^63.
std::int64_t to_integer(SoftExtended a);
// a * 2^n, rounded like any result.
SoftExtended scale(SoftExtended a, int n);

// Comparisons with a NaN or an infinity: -1, 0, 1, or 2 for unordered.
int compare_slow(SoftExtended a, SoftExtended b, bool signalling);

}  // namespace soft

class SoftExtended {
 public:
  constexpr SoftExtended() = default;
  template <typename T>
  requires std::is_integral_v<T> SoftExtended(T value) {
    if (value == 0) return;
    const bool negative = value < 0;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (negative) magnitude = 0 - magnitude;
    const int shift = std::countl_zero(magnitude);
    significand = magnitude << shift;
    sign_exponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (16383 + 63 - shift));
  }
  [[gnu::always_inline]] SoftExtended(double value) {
    const std::uint64_t b = bit_cast<std::uint64_t>(value);
    const unsigned e = (b >> 52) & 0x7ff;
    if (e - 1 < 0x7fe) {
      significand = (1ull << 63) | (b << 11);
      sign_exponent = static_cast<std::uint16_t>(((b >> 48) & 0x8000) | (e - 1023 + 16383));
    } else {
      *this = soft::from_double_slow(value);
    }
  }
  [[gnu::always_inline]] SoftExtended(float value) {
    const std::uint32_t b = bit_cast<std::uint32_t>(value);
    const unsigned e = (b >> 23) & 0xff;
    if (e - 1 < 0xfe) {
      significand = (1ull << 63) | (static_cast<std::uint64_t>(b) << 40);
      sign_exponent = static_cast<std::uint16_t>(((b >> 16) & 0x8000) | (e - 127 + 16383));
    } else {
      *this = soft::from_float_slow(value);
    }
  }
  static constexpr SoftExtended from_bits(Bits80 bits) {
    SoftExtended x;
    x.significand = bits.significand;
    x.sign_exponent = bits.sign_exponent;
    return x;
  }
  constexpr Bits80 bits() const { return {significand, sign_exponent}; }

  // The rounding stores: to nearest even, with the x87's overflow and
  // underflow.
  [[gnu::always_inline]] explicit operator double() const {
    const unsigned e = sign_exponent & 0x7fff;
    // Below the top binade of doubles: the rounding cannot overflow.
    if (e - (16383 - 1022) < 2045) [[likely]] {
      std::uint64_t fraction = significand >> 11;
      const std::uint64_t rest = significand & 0x7ff;
      // Up when rest + (fraction & 1) exceeds half, without a branch.
      fraction += (rest + 0x3ff + (fraction & 1)) >> 11;
      // A carry out of the significand steps the exponent up by itself.
      return bit_cast<double>((static_cast<std::uint64_t>(sign_exponent & 0x8000) << 48) +
                              (static_cast<std::uint64_t>(e - 16383 + 1022) << 52) + fraction);
    }
    return soft::to_double_slow(*this);
  }
  [[gnu::always_inline]] explicit operator float() const {
    const unsigned e = sign_exponent & 0x7fff;
    if (e - (16383 - 126) < 253) [[likely]] {
      std::uint64_t fraction = significand >> 40;
      const std::uint64_t rest = significand & 0xffffffffffull;
      fraction += (rest + 0x7fffffffffull + (fraction & 1)) >> 40;
      return bit_cast<float>((static_cast<std::uint32_t>(sign_exponent & 0x8000) << 16) +
                             (static_cast<std::uint32_t>(e - 16383 + 126) << 23) +
                             static_cast<std::uint32_t>(fraction));
    }
    return soft::to_float_slow(*this);
  }

  [[gnu::always_inline]] SoftExtended operator-() const {
    SoftExtended x = *this;
    x.sign_exponent ^= 0x8000;
    return x;
  }
  SoftExtended operator+() const { return *this; }

  [[gnu::always_inline]] friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, false); }
  [[gnu::always_inline]] friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, b, true); }
  [[gnu::always_inline]] friend SoftExtended operator*(SoftExtended a, SoftExtended b) {
    const unsigned ea = a.sign_exponent & 0x7fff, eb = b.sign_exponent & 0x7fff;
    if (ea - 1 < 0x7ffe && eb - 1 < 0x7ffe) {
      const unsigned sign = (a.sign_exponent ^ b.sign_exponent) & 0x8000u;
      return multiply_core(sign, static_cast<int>(ea), a.significand, static_cast<int>(eb), b.significand);
    }
    return soft::multiply_slow(a, b);
  }
  [[gnu::always_inline]] friend SoftExtended operator/(SoftExtended a, SoftExtended b) {
    const unsigned ea = a.sign_exponent & 0x7fff, eb = b.sign_exponent & 0x7fff;
    if (ea - 1 < 0x7ffe && eb - 1 < 0x7ffe) {
      const unsigned sign = (a.sign_exponent ^ b.sign_exponent) & 0x8000u;
      return divide_core(sign, static_cast<int>(ea), a.significand, static_cast<int>(eb), b.significand);
    }
    return soft::divide_slow(a, b);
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
  std::uint16_t sign_exponent = 0;

 private:
  // Rounds and packs a result; the common case has no data-dependent
  // branch (a mispredicted branch costs more than the whole operation).
  // `sign` is 0 or 0x8000.
  [[gnu::always_inline]] static SoftExtended finish(unsigned sign, int e, std::uint64_t significand,
                                                    std::uint64_t rest) {
    // Exponents 1 to 0x7ffd: rounding cannot overflow.
    if (static_cast<unsigned>(e - 1) < 0x7ffd) [[likely]] {
      // Up when rest + (significand & 1) exceeds half: the carry out of
      // rest + (half - 1) + (significand & 1).
      std::uint64_t sum;
      const std::uint64_t up = __builtin_add_overflow(rest, 0x7fffffffffffffffull + (significand & 1), &sum);
      std::uint64_t s = significand + up;
      int e2 = e;
      if (s < up) [[unlikely]] {  // all ones rounded up
        s = 1ull << 63;
        ++e2;
      }
      SoftExtended x;
      x.significand = s;
      x.sign_exponent = static_cast<std::uint16_t>(sign | static_cast<unsigned>(e2));
      return x;
    }
    return soft::round_and_pack(sign != 0, e, significand, rest);
  }
  // -1, 0 or 1, or 2 for unordered. Signalling comparisons (<, <=, >, >=)
  // raise invalid for any NaN, the others for signalling NaNs only.
  [[gnu::always_inline]] static int compare(SoftExtended a, SoftExtended b, bool signalling) {
    const unsigned ea = a.sign_exponent & 0x7fff, eb = b.sign_exponent & 0x7fff;
    if (ea == 0x7fff || eb == 0x7fff) return soft::compare_slow(a, b, signalling);
    const bool na = (a.sign_exponent & 0x8000) != 0, nb = (b.sign_exponent & 0x8000) != 0;
    const bool za = a.significand == 0, zb = b.significand == 0;
    if (za && zb) return 0;
    if (na != nb) return na ? -1 : 1;
    int m = ea != eb ? (ea < eb ? -1 : 1) : a.significand == b.significand ? 0 : a.significand < b.significand ? -1 : 1;
    return na ? -m : m;
  }

  [[gnu::always_inline]] static SoftExtended add(SoftExtended a, SoftExtended b, bool subtract) {
    const unsigned ea = a.sign_exponent & 0x7fff, eb = b.sign_exponent & 0x7fff;
    if (!(ea - 1 < 0x7ffe && eb - 1 < 0x7ffe)) return soft::add_slow(a, b, subtract);
    const unsigned sa = a.sign_exponent & 0x8000u;
    const unsigned sb = (b.sign_exponent & 0x8000u) ^ (subtract ? 0x8000u : 0u);
    return add_core(sa, static_cast<int>(ea), a.significand, sb, static_cast<int>(eb), b.significand);
  }

 public:
  // The cores of the operations on normalized significands (top bit set)
  // with exponents taken without limits; the slow paths use them too.
  [[gnu::always_inline]] static SoftExtended add_core(unsigned sa, int ea, std::uint64_t ma, unsigned sb, int eb,
                                                      std::uint64_t mb) {
    // The larger exponent first.
    const bool swap = eb > ea;
    const std::uint64_t m_large = swap ? mb : ma, m_small = swap ? ma : mb;
    const int e_large = swap ? eb : ea;
    const unsigned d = static_cast<unsigned>(swap ? eb - ea : ea - eb);
    unsigned sign = swap ? sb : sa;
    // The smaller aligned to the larger: bhi, blo, with anything shifted out
    // below blo folded into its last bit.
    std::uint64_t bhi, blo;
    if (d < 64) [[likely]] {
      bhi = m_small >> d;
      blo = (m_small << (63 - d)) << 1;
    } else {
      bhi = 0;
      if (d < 128) {
        const std::uint64_t lost = d == 64 ? 0 : m_small << (128 - d);
        blo = (m_small >> (d - 64)) | (lost != 0 ? 1 : 0);
      } else {
        blo = 1;
      }
    }
    if (sa == sb) {
      // A carry out: one place to the right, sticky kept.
      std::uint64_t hi = m_large + bhi, lo = blo;
      const std::uint64_t c = hi < m_large;
      lo = (lo >> c) | (lo & c) | ((hi & c) << 63);
      hi = (hi >> c) | (c << 63);
      return finish(sign, e_large + static_cast<int>(c), hi, lo);
    }
    std::uint64_t lo = 0 - blo;
    std::uint64_t hi = m_large - bhi - (blo != 0);
    // With equal exponents the smaller may have come first: the difference
    // (lo is then 0) changes sign.
    const std::uint64_t negative = 0 - static_cast<std::uint64_t>(hi > m_large);
    hi = (hi ^ negative) - negative;
    sign ^= static_cast<unsigned>(negative) & 0x8000u;
    if (hi == 0) [[unlikely]] {
      if (lo == 0) return SoftExtended{};  // exact cancellation: +0
      const int shift = std::countl_zero(lo);
      return finish(sign, e_large - 64 - shift, lo << shift, 0);
    }
    const int shift = __builtin_clzll(hi);  // hi is not 0: no check
    hi = (hi << shift) | ((lo >> (63 - shift)) >> 1);
    lo <<= shift;
    return finish(sign, e_large - shift, hi, lo);
  }
  [[gnu::always_inline]] static SoftExtended multiply_core(unsigned sign, int ea, std::uint64_t ma, int eb,
                                                           std::uint64_t mb) {
    const soft::U128 p = soft::multiply(ma, mb);
    // The product of two significands in [1, 2) lies in [1, 4): normalized
    // by a shift of 0 or 1, without a branch.
    const unsigned low = static_cast<unsigned>(~p.hi >> 63);
    const std::uint64_t hi = (p.hi << low) | ((p.lo >> 63) & low);
    const std::uint64_t lo = p.lo << low;
    return finish(sign, ea + eb - 16382 - static_cast<int>(low), hi, lo);
  }
  [[gnu::always_inline]] static SoftExtended divide_core(unsigned sign, int ea, std::uint64_t ma, int eb,
                                                         std::uint64_t mb) {
    int e = ea - eb + 16383;
    std::uint64_t r, q;
    if (ma >= mb) {
      q = soft::divide(ma >> 1, ma << 63, mb, r);
    } else {
      q = soft::divide(ma, 0, mb, r);
      --e;
    }
    // The remainder against half the divisor gives the rounding bits exactly.
    const std::uint64_t other = mb - r;
    const std::uint64_t rest = r == 0 ? 0 : r < other ? 1 : r == other ? 1ull << 63 : (1ull << 63) | 1;
    return finish(sign, e, q, rest);
  }
};

}  // namespace display
