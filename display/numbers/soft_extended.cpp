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
SoftExtended default_nan() { return make(true, ext_special_exponent, 0xc000000000000000ull); }
SoftExtended infinity(bool negative) { return make(negative, ext_special_exponent, top_bit); }
SoftExtended zero(bool negative) { return make(negative, 0, 0); }

// The classes of a value, read from its exponent's code.
std::uint32_t code_of(SoftExtended x) { return SoftExtended::exponent_code(x.code); }
bool negative_of(SoftExtended x) { return x.negative(); }
bool is_nan(SoftExtended x) { return code_of(x) == SoftExtended::special && (x.significand << 1) != 0; }
bool is_signalling(SoftExtended x) { return is_nan(x) && !(x.significand & quiet_bit); }
bool is_infinity(SoftExtended x) { return code_of(x) == SoftExtended::special && (x.significand << 1) == 0; }
bool is_zero(SoftExtended x) { return x.significand == 0 && code_of(x) != SoftExtended::special; }

// A finite non-zero value as the exact cores take it: a denormal's
// significand normalized, its code then at or below normal_offset.
SoftExtended normalized(SoftExtended x) {
  if (code_of(x) != 0) return x;
  const int shift = std::countl_zero(x.significand);
  x.significand <<= shift;
  x.code = (x.code & SoftExtended::sign_bit) | (SoftExtended::normal_offset + 1 - static_cast<std::uint32_t>(shift));
  return x;
}

// A finite non-zero value with its significand normalized; a denormal gets
// an exponent below 1.
struct Unpacked {
  bool negative;
  int exponent;
  u64 significand;
};
Unpacked unpack(SoftExtended x) {
  const SoftExtended n = normalized(x);
  return {n.negative(), static_cast<int>(code_of(n)) - static_cast<int>(SoftExtended::normal_offset), n.significand};
}

// A NaN operand gives a quiet NaN: of two NaNs the one with the larger
// significand, a signalling NaN made quiet; a signalling NaN is invalid.
SoftExtended nan_result(SoftExtended a, SoftExtended b) {
  const bool a_nan = is_nan(a), b_nan = is_nan(b);
  const bool a_signalling = is_signalling(a), b_signalling = is_signalling(b);
  if (a_signalling || b_signalling) raise(invalid);
  a.significand |= quiet_bit;
  b.significand |= quiet_bit;
  if (!a_nan) return b;
  if (!b_nan) return a;
  if (a_signalling != b_signalling) return a_signalling ? b : a;
  if (a.significand != b.significand) return a.significand > b.significand ? a : b;
  return negative_of(a) ? b : a;
}

SoftExtended nan_result(SoftExtended a) {
  if (is_signalling(a)) raise(invalid);
  a.significand |= quiet_bit;
  return a;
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
  int e = exponent - ext_bias + bias;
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

// An exact result rounded in full, whatever its exponent.
SoftExtended rounded_in_full(SoftExtended::Exact r) {
  if (r.significand == 0) return SoftExtended{};  // exact cancellation: +0
  const int exponent =
      static_cast<int>(SoftExtended::exponent_code(r.code)) - static_cast<int>(SoftExtended::normal_offset);
  return round_and_pack((r.code & SoftExtended::sign_bit) != 0, exponent, r.significand, r.rest);
}

}  // namespace

SoftExtended round_and_pack(bool negative, int exponent, u64 significand, u64 rest) {
  if (exponent >= static_cast<int>(ext_special_exponent)) {
    raise(overflow | inexact);
    return infinity(negative);
  }
  const Narrowed n = narrow(exponent, significand, rest, 64, ext_bias, ext_special_exponent);
  if (n.exponent == static_cast<int>(ext_special_exponent)) return infinity(negative);
  return make(negative, static_cast<unsigned>(n.exponent), n.significand);
}

namespace {

SoftExtended add_in_full(SoftExtended a, SoftExtended b, bool subtract) {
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
  if (is_zero(b)) return a;
  if (is_zero(a)) return subtract ? -b : b;
  return rounded_in_full(SoftExtended::exact_sum(normalized(a), normalized(subtract ? -b : b)));
}

SoftExtended multiply_in_full(SoftExtended a, SoftExtended b) {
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
  return rounded_in_full(SoftExtended::exact_product(normalized(a), normalized(b)));
}

SoftExtended divide_in_full(SoftExtended a, SoftExtended b) {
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
  return rounded_in_full(SoftExtended::exact_quotient(normalized(a), normalized(b)));
}

// The words of a result: its significand, its code into `code`.
u64 words(SoftExtended x, u64& code) {
  code = x.code;
  return x.significand;
}

}  // namespace

u64 add_slow(u64 a_significand, u64 a_code, u64 b_significand, u64 b_code, bool subtract, u64& code) {
  return words(add_in_full(SoftExtended::from_words(a_significand, a_code),
                           SoftExtended::from_words(b_significand, b_code), subtract),
               code);
}
u64 multiply_slow(u64 a_significand, u64 a_code, u64 b_significand, u64 b_code, u64& code) {
  return words(multiply_in_full(SoftExtended::from_words(a_significand, a_code),
                                SoftExtended::from_words(b_significand, b_code)),
               code);
}
u64 divide_slow(u64 a_significand, u64 a_code, u64 b_significand, u64 b_code, u64& code) {
  return words(
      divide_in_full(SoftExtended::from_words(a_significand, a_code), SoftExtended::from_words(b_significand, b_code)),
      code);
}

SoftExtended sqrt_of(SoftExtended a) {
  if (is_nan(a)) return nan_result(a);
  if (is_zero(a)) return a;
  if (negative_of(a)) {
    raise(invalid);
    return default_nan();
  }
  if (is_infinity(a)) return a;
  const Unpacked u = unpack(a);
  const int k = u.exponent - ext_bias;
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
    const U128 sq = wide_product(q, q);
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
    const U128 sq = wide_product(x, x);
    return sq.hi > hi || (sq.hi == hi && sq.lo > lo);
  };
  while (square_above(q)) --q;
  while (q != ~0ull && !square_above(q + 1)) ++q;
  const U128 sq = wide_product(q, q);
  const u64 rl = lo - sq.lo;
  const u64 rh = hi - sq.hi - (lo < sq.lo ? 1 : 0);
  // The exact root lies above q + 1/2 when the remainder exceeds q; it is
  // never exactly q + 1/2.
  const u64 rest = (rh == 0 && rl == 0) ? 0 : (rh != 0 || rl > q) ? top_bit | 1 : 1;
  return round_and_pack(false, (k >> 1) + ext_bias, q, rest);
}

double to_double_slow(u64 significand, u64 code) {
  const SoftExtended a = SoftExtended::from_words(significand, code);
  const u64 sign = negative_of(a) ? top_bit : 0;
  if (is_nan(a)) {
    if (is_signalling(a)) raise(invalid);
    return std::bit_cast<double>(sign | (0x7ffull << 52) | (1ull << 51) | ((a.significand >> 11) & ((1ull << 52) - 1)));
  }
  if (is_infinity(a)) return std::bit_cast<double>(sign | (0x7ffull << 52));
  if (is_zero(a)) return std::bit_cast<double>(sign);
  const Unpacked u = unpack(a);
  const Narrowed n =
      narrow(u.exponent, u.significand, 0, double_fraction_bits + 1, double_bias, double_special_exponent);
  return std::bit_cast<double>(sign | (static_cast<u64>(n.exponent) << 52) | (n.significand & ((1ull << 52) - 1)));
}

float to_float_slow(u64 significand, u64 code) {
  const SoftExtended a = SoftExtended::from_words(significand, code);
  const std::uint32_t sign = negative_of(a) ? 0x80000000u : 0;
  if (is_nan(a)) {
    if (is_signalling(a)) raise(invalid);
    return std::bit_cast<float>(sign | 0x7fc00000u | static_cast<std::uint32_t>((a.significand >> 40) & 0x7fffff));
  }
  if (is_infinity(a)) return std::bit_cast<float>(sign | 0x7f800000u);
  if (is_zero(a)) return std::bit_cast<float>(sign);
  const Unpacked u = unpack(a);
  const Narrowed n = narrow(u.exponent, u.significand, 0, float_fraction_bits + 1, float_bias, float_special_exponent);
  return std::bit_cast<float>(sign | (static_cast<std::uint32_t>(n.exponent) << 23) |
                              static_cast<std::uint32_t>(n.significand & 0x7fffff));
}

SoftExtended from_double_slow(double d) {
  const u64 b = std::bit_cast<u64>(d);
  const bool negative = (b >> 63) != 0;
  const unsigned e = (b >> double_fraction_bits) & double_special_exponent;
  const u64 fraction = b & ((1ull << double_fraction_bits) - 1);
  if (e == double_special_exponent) {
    if (fraction == 0) return infinity(negative);
    SoftExtended x = make(negative, ext_special_exponent, top_bit | (fraction << 11));
    return nan_result(x);
  }
  if (fraction == 0) return zero(negative);
  const int shift = std::countl_zero(fraction);
  return make(negative, static_cast<unsigned>(integer_exponent - double_denormal_scale - shift), fraction << shift);
}

SoftExtended from_float_slow(float f) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(f);
  const bool negative = (b >> 31) != 0;
  const unsigned e = (b >> float_fraction_bits) & float_special_exponent;
  const u64 fraction = b & ((1u << float_fraction_bits) - 1);
  if (e == float_special_exponent) {
    if (fraction == 0) return infinity(negative);
    SoftExtended x = make(negative, ext_special_exponent, top_bit | (fraction << 40));
    return nan_result(x);
  }
  if (fraction == 0) return zero(negative);
  const int shift = std::countl_zero(fraction);
  return make(negative, static_cast<unsigned>(integer_exponent - float_denormal_scale - shift), fraction << shift);
}

int compare_slow(u64 a_significand, u64 a_code, u64 b_significand, u64 b_code, bool signalling) {
  const SoftExtended a = SoftExtended::from_words(a_significand, a_code);
  const SoftExtended b = SoftExtended::from_words(b_significand, b_code);
  if (is_nan(a) || is_nan(b)) {
    if (signalling || is_signalling(a) || is_signalling(b)) raise(invalid);
    return 2;
  }
  // Infinities order like the largest exponents they are.
  const bool na = negative_of(a), nb = negative_of(b);
  if (is_zero(a) && is_zero(b)) return 0;
  if (na != nb) return na ? -1 : 1;
  const std::uint32_t ea = code_of(a), eb = code_of(b);  // codes order as exponents do
  const int m = ea != eb                         ? (ea < eb ? -1 : 1)
                : a.significand == b.significand ? 0
                : a.significand < b.significand  ? -1
                                                 : 1;
  return na ? -m : m;
}

SoftExtended integral(SoftExtended a, Rounding rounding) {
  if (is_nan(a)) return nan_result(a);
  if (is_infinity(a) || is_zero(a)) return a;
  const bool negative = negative_of(a);
  const Unpacked u = unpack(a);
  const int k = u.exponent - ext_bias;  // 2^k <= |a| < 2^(k+1)
  if (k >= 63) return a;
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
  const int k = u.exponent - ext_bias;  // 2^k <= |a| < 2^(k+1)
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

SoftExtended scale(SoftExtended a, int n) {
  if (is_nan(a)) return nan_result(a);
  if (is_infinity(a) || is_zero(a)) return a;
  const Unpacked u = unpack(a);
  if (n > 40000) n = 40000;
  if (n < -40000) n = -40000;
  return round_and_pack(u.negative, u.exponent + n, u.significand, 0);
}

}  // namespace display::soft
