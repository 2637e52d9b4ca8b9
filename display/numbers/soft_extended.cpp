#include "display/numbers/soft_extended.h"

#include <cmath>

namespace display::soft {

thread_local unsigned flags = 0;

namespace {

using namespace x87_flags;

constexpr u64 top_bit = 1ull << 63;
constexpr u64 quiet_bit = 1ull << 62;

SoftExtended make(bool negative, unsigned exponent, u64 significand) {
  return SoftExtended::from_bits({significand, static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | exponent)});
}
// The x87's default NaN, the "real indefinite".
SoftExtended default_nan() { return make(true, 0x7fff, 0xc000000000000000ull); }
SoftExtended infinity(bool negative) { return make(negative, 0x7fff, top_bit); }
SoftExtended zero(bool negative) { return make(negative, 0, 0); }

// The classes of a value, read from its pattern.
bool negative_of(Bits80 x) { return (x.sign_exponent & 0x8000) != 0; }
unsigned exponent_of(Bits80 x) { return x.sign_exponent & 0x7fffu; }
bool is_nan(Bits80 x) { return exponent_of(x) == 0x7fff && (x.significand << 1) != 0; }
bool is_signalling(Bits80 x) { return is_nan(x) && !(x.significand & quiet_bit); }
bool is_infinity(Bits80 x) { return exponent_of(x) == 0x7fff && (x.significand << 1) == 0; }
bool is_zero(Bits80 x) { return x.significand == 0 && exponent_of(x) != 0x7fff; }

// A finite non-zero value with its significand normalized; a denormal gets
// an exponent below 1.
struct Unpacked {
  bool negative;
  int exponent;
  u64 significand;
};
Unpacked unpack(Bits80 x) {
  Unpacked u{negative_of(x), static_cast<int>(exponent_of(x)), x.significand};
  if (u.exponent == 0) {
    const int shift = std::countl_zero(u.significand);
    u.significand <<= shift;
    u.exponent = 1 - shift;
  }
  return u;
}

// The same, read from the working form (no pattern made).
std::uint32_t code_of(SoftExtended x) { return SoftExtended::exponent_code(x.code); }
bool is_nan(SoftExtended x) { return code_of(x) == SoftExtended::special && (x.significand << 1) != 0; }
bool is_infinity(SoftExtended x) { return code_of(x) == SoftExtended::special && (x.significand << 1) == 0; }
bool is_zero(SoftExtended x) { return x.significand == 0 && code_of(x) != SoftExtended::special; }
Unpacked unpack(SoftExtended x) {
  if (code_of(x) == 0) {
    const int shift = std::countl_zero(x.significand);
    return {x.negative(), 1 - shift, x.significand << shift};
  }
  return {x.negative(), static_cast<int>(code_of(x) - SoftExtended::normal_offset), x.significand};
}

// A NaN operand gives a quiet NaN: of two NaNs the one with the larger
// significand, a signalling NaN made quiet; a signalling NaN is invalid.
SoftExtended nan_result(Bits80 a, Bits80 b) {
  const bool a_nan = is_nan(a), b_nan = is_nan(b);
  const bool a_signalling = is_signalling(a), b_signalling = is_signalling(b);
  if (a_signalling || b_signalling) raise(invalid);
  a.significand |= quiet_bit;
  b.significand |= quiet_bit;
  const SoftExtended qa = SoftExtended::from_bits(a), qb = SoftExtended::from_bits(b);
  if (!a_nan) return qb;
  if (!b_nan) return qa;
  if (a_signalling != b_signalling) return a_signalling ? qb : qa;
  if (a.significand != b.significand) return a.significand > b.significand ? qa : qb;
  return negative_of(a) ? qb : qa;
}

SoftExtended nan_result(Bits80 a) {
  if (is_signalling(a)) raise(invalid);
  a.significand |= quiet_bit;
  return SoftExtended::from_bits(a);
}

// The exact sum of two finite non-zero values, normalized, rounded once.
SoftExtended add_exact(Unpacked a, Unpacked b) {
  // The larger exponent first.
  if (b.exponent > a.exponent) std::swap(a, b);
  const unsigned d = static_cast<unsigned>(a.exponent - b.exponent);
  // The smaller aligned to the larger: bhi, blo, with anything shifted out
  // below blo folded into its last bit.
  u64 bhi, blo;
  if (d < 64) {
    bhi = b.significand >> d;
    blo = (b.significand << (63 - d)) << 1;
  } else {
    bhi = 0;
    if (d < 128) {
      const u64 lost = d == 64 ? 0 : b.significand << (128 - d);
      blo = (b.significand >> (d - 64)) | (lost != 0 ? 1 : 0);
    } else {
      blo = 1;
    }
  }
  if (a.negative == b.negative) {
    u64 hi = a.significand + bhi, lo = blo;
    if (hi < a.significand) {
      // A carry out: one place to the right, sticky kept.
      lo = (lo >> 1) | (lo & 1) | (hi << 63);
      hi = (hi >> 1) | top_bit;
      return round_and_pack(a.negative, a.exponent + 1, hi, lo);
    }
    return round_and_pack(a.negative, a.exponent, hi, lo);
  }
  bool negative = a.negative;
  u64 lo = 0 - blo;
  u64 hi = a.significand - bhi - (blo != 0);
  // With equal exponents the smaller may have come first: the difference
  // (lo is then 0) changes sign.
  if (hi > a.significand) {
    hi = 0 - hi;
    negative = !negative;
  }
  if (hi == 0) {
    if (lo == 0) return SoftExtended{};  // exact cancellation: +0
    const int shift = std::countl_zero(lo);
    return round_and_pack(negative, a.exponent - 64 - shift, lo << shift, 0);
  }
  const int shift = std::countl_zero(hi);
  hi = (hi << shift) | ((lo >> (63 - shift)) >> 1);
  lo <<= shift;
  return round_and_pack(negative, a.exponent - shift, hi, lo);
}

// The exact product, rounded once.
SoftExtended multiply_exact(Unpacked a, Unpacked b) {
  const U128 p = multiply(a.significand, b.significand);
  // The product of two significands in [1, 2) lies in [1, 4).
  const int low = p.hi >> 63 ? 0 : 1;
  const u64 hi = (p.hi << low) | (low ? p.lo >> 63 : 0);
  const u64 lo = p.lo << low;
  return round_and_pack(a.negative != b.negative, a.exponent + b.exponent - 16382 - low, hi, lo);
}

// The quotient, rounded once.
SoftExtended divide_exact(Unpacked a, Unpacked b) {
  int e = a.exponent - b.exponent + 16383;
  u64 r, q;
  if (a.significand >= b.significand) {
    q = divide(a.significand >> 1, a.significand << 63, b.significand, r);
  } else {
    q = divide(a.significand, 0, b.significand, r);
    --e;
  }
  // The remainder against half the divisor gives the rounding bits exactly.
  const u64 other = b.significand - r;
  const u64 rest = r == 0 ? 0 : r < other ? 1 : r == other ? top_bit : top_bit | 1;
  return round_and_pack(a.negative != b.negative, e, q, rest);
}

// Whether tininess is judged on the result rounded to the full precision
// with an unbounded exponent (after rounding) rather than on the exact one.
constexpr bool tiny_after_rounding = true;

// The kept bits of `significand` (top bit set) without the lowest `shift`,
// rounded to nearest even with `rest` below them; `inexact` tells whether
// anything was dropped.
u64 shift_and_round(u64 significand, u64 rest, int shift, bool& inexact) {
  u64 kept, dropped;
  if (shift == 0) {
    kept = significand;
    dropped = rest;
  } else if (shift < 64) {
    kept = significand >> shift;
    dropped = (significand << (64 - shift)) | (rest != 0 ? 1 : 0);
  } else if (shift == 64) {
    kept = 0;
    dropped = significand | (rest != 0 ? 1 : 0);
  } else {
    kept = 0;
    dropped = 1;
  }
  inexact = dropped != 0;
  if (dropped > top_bit || (dropped == top_bit && (kept & 1))) ++kept;
  return kept;
}

// A value of another format's precision and exponent range: the significand
// kept to `precision` bits (top bit included), the exponent biased by `bias`
// with `max_exponent` for infinities. Returns the biased exponent field and
// the significand (integer bit included) of the narrowed value, or raises
// overflow and returns max_exponent.
struct Narrowed {
  int exponent;
  u64 significand;
};
Narrowed narrow(int exponent, u64 significand, u64 rest, int precision, int bias, int max_exponent) {
  int e = exponent - 16383 + bias;
  bool inexact;
  // Whether rounding to `precision` bits carries out of the significand.
  auto carried = [&](u64 kept) { return precision == 64 ? kept == 0 : (kept >> precision) != 0; };
  if (e >= 1) {
    u64 kept = shift_and_round(significand, rest, 64 - precision, inexact);
    if (carried(kept)) {
      kept = precision == 64 ? top_bit : kept >> 1;
      ++e;
    }
    if (e >= max_exponent) {
      raise(overflow | x87_flags::inexact);
      return {max_exponent, 0};
    }
    return {e, kept};
  }
  bool is_tiny = true;
  if (tiny_after_rounding && e == 0) is_tiny = !carried(shift_and_round(significand, rest, 64 - precision, inexact));
  const u64 kept = shift_and_round(significand, rest, 64 - precision + 1 - e, inexact);
  if (inexact && is_tiny) raise(underflow | x87_flags::inexact);
  // A carry into the top bit makes the smallest normal number.
  return {(kept >> (precision - 1)) != 0 ? 1 : 0, kept};
}

}  // namespace

SoftExtended round_and_pack(bool negative, int exponent, u64 significand, u64 rest) {
  if (exponent >= 0x7fff) {
    raise(overflow | inexact);
    return infinity(negative);
  }
  const Narrowed n = narrow(exponent, significand, rest, 64, 16383, 0x7fff);
  if (n.exponent == 0x7fff) return infinity(negative);
  return make(negative, static_cast<unsigned>(n.exponent), n.significand);
}

SoftExtended add_slow(SoftExtended x, SoftExtended y, bool subtract) {
  const Bits80 a = x.bits(), b = y.bits();
  if (is_nan(a) || is_nan(b)) return nan_result(a, b);
  const bool sa = negative_of(a), sb = negative_of(b) != subtract;
  if (is_infinity(a) || is_infinity(b)) {
    if (is_infinity(a) && is_infinity(b) && sa != sb) {
      raise(invalid);
      return default_nan();
    }
    return is_infinity(a) ? infinity(sa) : infinity(sb);
  }
  if (is_zero(a) && is_zero(b)) return zero(sa && sb);
  if (is_zero(b)) return x;
  if (is_zero(a)) return subtract ? -y : y;
  Unpacked ua = unpack(a), ub = unpack(b);
  ub.negative = sb;
  return add_exact(ua, ub);
}

SoftExtended multiply_slow(SoftExtended x, SoftExtended y) {
  const Bits80 a = x.bits(), b = y.bits();
  if (is_nan(a) || is_nan(b)) return nan_result(a, b);
  const bool negative = negative_of(a) != negative_of(b);
  if (is_infinity(a) || is_infinity(b)) {
    if (is_zero(a) || is_zero(b)) {
      raise(invalid);
      return default_nan();
    }
    return infinity(negative);
  }
  if (is_zero(a) || is_zero(b)) return zero(negative);
  return multiply_exact(unpack(a), unpack(b));
}

SoftExtended divide_slow(SoftExtended x, SoftExtended y) {
  const Bits80 a = x.bits(), b = y.bits();
  if (is_nan(a) || is_nan(b)) return nan_result(a, b);
  const bool negative = negative_of(a) != negative_of(b);
  if (is_infinity(a)) {
    if (is_infinity(b)) {
      raise(invalid);
      return default_nan();
    }
    return infinity(negative);
  }
  if (is_infinity(b)) return zero(negative);
  if (is_zero(b)) {
    if (is_zero(a)) {
      raise(invalid);
      return default_nan();
    }
    raise(divide_by_zero);
    return infinity(negative);
  }
  if (is_zero(a)) return zero(negative);
  return divide_exact(unpack(a), unpack(b));
}

SoftExtended sqrt_of(SoftExtended x) {
  const Bits80 a = x.bits();
  if (is_nan(a)) return nan_result(a);
  if (is_zero(a)) return x;
  if (negative_of(a)) {
    raise(invalid);
    return default_nan();
  }
  if (is_infinity(a)) return x;
  const Unpacked u = unpack(a);
  const int k = u.exponent - 16383;
  // N = significand * 2^63 or 2^64, so that sqrt(N) has 64 bits and the
  // result's exponent is k / 2 rounded down.
  u64 hi, lo;
  if (k & 1) {
    hi = u.significand;
    lo = 0;
  } else {
    hi = u.significand >> 1;
    lo = u.significand << 63;
  }
  // A first guess from the double square root (good to about 2^12), then
  // one Newton step on the exact remainder, then the last unit.
  const double guess = std::sqrt(static_cast<double>(hi)) * 4294967296.0;
  u64 q = guess >= 18446744073709551615.0 ? ~0ull : static_cast<u64>(guess);
  if (q < top_bit) q = top_bit;
  {
    const U128 sq = multiply(q, q);
    const bool below = sq.hi < hi || (sq.hi == hi && sq.lo <= lo);
    // |N - q^2|, well below 2^80.
    u64 rh, rl;
    if (below) {
      rl = lo - sq.lo;
      rh = hi - sq.hi - (lo < sq.lo ? 1 : 0);
    } else {
      rl = sq.lo - lo;
      rh = sq.hi - hi - (sq.lo < lo ? 1 : 0);
    }
    u64 r;
    const u64 step = divide(rh, rl, q, r) / 2;
    q = below ? q + step : q - step;
  }
  auto square_above = [&](u64 x) {
    const U128 sq = multiply(x, x);
    return sq.hi > hi || (sq.hi == hi && sq.lo > lo);
  };
  while (square_above(q)) --q;
  while (q != ~0ull && !square_above(q + 1)) ++q;
  const U128 sq = multiply(q, q);
  const u64 rl = lo - sq.lo;
  const u64 rh = hi - sq.hi - (lo < sq.lo ? 1 : 0);
  // The exact root lies above q + 1/2 when the remainder exceeds q; it is
  // never exactly q + 1/2.
  const u64 rest = (rh == 0 && rl == 0) ? 0 : (rh != 0 || rl > q) ? top_bit | 1 : 1;
  return round_and_pack(false, (k >> 1) + 16383, q, rest);
}

double to_double_slow(SoftExtended x) {
  const Bits80 a = x.bits();
  const u64 sign = negative_of(a) ? top_bit : 0;
  if (is_nan(a)) {
    if (is_signalling(a)) raise(invalid);
    return bit_cast<double>(sign | (0x7ffull << 52) | (1ull << 51) | ((a.significand >> 11) & ((1ull << 52) - 1)));
  }
  if (is_infinity(a)) return bit_cast<double>(sign | (0x7ffull << 52));
  if (is_zero(a)) return bit_cast<double>(sign);
  const Unpacked u = unpack(a);
  const Narrowed n = narrow(u.exponent, u.significand, 0, 53, 1023, 0x7ff);
  return bit_cast<double>(sign | (static_cast<u64>(n.exponent) << 52) | (n.significand & ((1ull << 52) - 1)));
}

float to_float_slow(SoftExtended x) {
  const Bits80 a = x.bits();
  const std::uint32_t sign = negative_of(a) ? 0x80000000u : 0;
  if (is_nan(a)) {
    if (is_signalling(a)) raise(invalid);
    return bit_cast<float>(sign | 0x7fc00000u | static_cast<std::uint32_t>((a.significand >> 40) & 0x7fffff));
  }
  if (is_infinity(a)) return bit_cast<float>(sign | 0x7f800000u);
  if (is_zero(a)) return bit_cast<float>(sign);
  const Unpacked u = unpack(a);
  const Narrowed n = narrow(u.exponent, u.significand, 0, 24, 127, 0xff);
  return bit_cast<float>(sign | (static_cast<std::uint32_t>(n.exponent) << 23) |
                         static_cast<std::uint32_t>(n.significand & 0x7fffff));
}

SoftExtended from_double_slow(double d) {
  const u64 b = bit_cast<u64>(d);
  const bool negative = (b >> 63) != 0;
  const unsigned e = (b >> 52) & 0x7ff;
  const u64 fraction = b & ((1ull << 52) - 1);
  if (e == 0x7ff) {
    if (fraction == 0) return infinity(negative);
    return nan_result(
        Bits80{top_bit | (fraction << 11), static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | 0x7fff)});
  }
  if (fraction == 0) return zero(negative);
  const int shift = std::countl_zero(fraction);
  return make(negative, static_cast<unsigned>(16446 - 1074 - shift), fraction << shift);
}

SoftExtended from_float_slow(float f) {
  const std::uint32_t b = bit_cast<std::uint32_t>(f);
  const bool negative = (b >> 31) != 0;
  const unsigned e = (b >> 23) & 0xff;
  const u64 fraction = b & 0x7fffff;
  if (e == 0xff) {
    if (fraction == 0) return infinity(negative);
    return nan_result(
        Bits80{top_bit | (fraction << 40), static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | 0x7fff)});
  }
  if (fraction == 0) return zero(negative);
  const int shift = std::countl_zero(fraction);
  return make(negative, static_cast<unsigned>(16446 - 149 - shift), fraction << shift);
}

int compare_slow(SoftExtended x, SoftExtended y, bool signalling) {
  const Bits80 a = x.bits(), b = y.bits();
  if (is_nan(a) || is_nan(b)) {
    if (signalling || is_signalling(a) || is_signalling(b)) raise(invalid);
    return 2;
  }
  // Infinities order like the largest exponents they are.
  const bool na = negative_of(a), nb = negative_of(b);
  if (is_zero(a) && is_zero(b)) return 0;
  if (na != nb) return na ? -1 : 1;
  const unsigned ea = exponent_of(a), eb = exponent_of(b);
  const int m = ea != eb                         ? (ea < eb ? -1 : 1)
                : a.significand == b.significand ? 0
                : a.significand < b.significand  ? -1
                                                 : 1;
  return na ? -m : m;
}

SoftExtended integral(SoftExtended x, Rounding rounding) {
  if (is_nan(x)) return nan_result(x.bits());
  if (is_infinity(x) || is_zero(x)) return x;
  const bool negative = x.negative();
  const Unpacked u = unpack(x);
  const int k = u.exponent - 16383;  // 2^k <= |a| < 2^(k+1)
  if (k >= 63) return x;
  u64 whole, fraction;
  int fraction_bits;
  if (k < 0) {
    whole = 0;
    fraction_bits = 64;
    fraction = 0;
  } else {
    fraction_bits = 63 - k;
    whole = u.significand >> fraction_bits;
    fraction = u.significand << (64 - fraction_bits);
  }
  // `fraction` holds the dropped bits from the top down (for k < 0, the
  // magnitude below one is judged from k and the significand).
  bool up;
  switch (rounding) {
    case Rounding::toward_zero: up = false; break;
    case Rounding::down: up = negative; break;
    default:
      if (k < 0) {
        up = k == -1 && u.significand > top_bit;
      } else {
        up = fraction > top_bit || (fraction == top_bit && (whole & 1));
      }
      break;
  }
  if (rounding == Rounding::down && k >= 0 && fraction == 0) up = false;
  if (up) ++whole;
  if (whole == 0) return zero(negative);
  const SoftExtended r(whole);
  return negative ? -r : r;
}

std::int64_t to_integer(SoftExtended a) {
  // NaNs, infinities and what lies outside 64 bits give the integer
  // indefinite, and invalid.
  if (is_nan(a) || is_infinity(a)) {
    raise(invalid);
    return INT64_MIN;
  }
  if (is_zero(a)) return 0;
  const Unpacked u = unpack(a);
  const int k = u.exponent - 16383;  // 2^k <= |a| < 2^(k+1)
  if (k > 63) {
    raise(invalid);
    return INT64_MIN;
  }
  u64 magnitude;
  if (k < 0) {
    magnitude = k == -1 && u.significand > top_bit ? 1 : 0;
  } else if (k == 63) {
    magnitude = u.significand;
  } else {
    const int dropped = 63 - k;
    const u64 whole = u.significand >> dropped;
    const u64 fraction = u.significand << (64 - dropped);
    magnitude = whole + (fraction > top_bit || (fraction == top_bit && (whole & 1)) ? 1 : 0);
  }
  if (magnitude > (u.negative ? top_bit : top_bit - 1)) {
    raise(invalid);
    return INT64_MIN;
  }
  return static_cast<std::int64_t>(u.negative ? 0 - magnitude : magnitude);
}

SoftExtended scale(SoftExtended x, int n) {
  if (is_nan(x)) return nan_result(x.bits());
  if (is_infinity(x) || is_zero(x)) return x;
  const Unpacked u = unpack(x);
  if (n > 40000) n = 40000;
  if (n < -40000) n = -40000;
  return round_and_pack(u.negative, u.exponent + n, u.significand, 0);
}

}  // namespace display::soft
