// Every function reduces its argument exactly, evaluates a short series in
// fixed point (N 64-bit words, two's complement, 3 integer bits: about
// 64 N - 3 bits after the point) and rounds once. The first try uses N = 2;
// the result carries an error bound of `error_ulps` units in its last place,
// and when the rounding of the value minus the bound and plus the bound
// differ, the argument is done again with N = 4. ln and exp try a shorter
// evaluation first (the fast path, below the tries), with its own bound.
#include "display/numbers/transcendental.h"

#include "display/numbers/faults.h"

#include "private/transcendental_fast.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace display::numbers {

namespace {

using u64 = std::uint64_t;
using i64 = std::int64_t;
using Words = u64[4];
// Sums, differences and shifts of two words (every compiler of the project has
// them inline); products go through wide_product.
__extension__ using u128 = unsigned __int128;

#include "transcendental_tables.inc"

// The error bound of a first or second try, in units of the last place of
// the fixed-point result: well above the few units the series, tables and
// truncating products add up to.
constexpr u64 error_ulps = 1 << 12;

constexpr int exponent_bias = ext_bias;
constexpr u64 top_bit = u64{1} << 63;
constexpr Bits80 default_nan = {0xC000000000000000u, 0xFFFF};

// The high word of a * b, the low word in `low`.
u64 multiply(u64 a, u64 b, u64& low) {
  const U128 p = wide_product(a, b);
  low = p.lo;
  return p.hi;
}

// ---- Multi-word integers, least significant word first.

template <int L>
struct Int {
  u64 v[L];
  u64& operator[](int i) { return v[i]; }
  const u64& operator[](int i) const { return v[i]; }
};

template <int L>
bool negative(const Int<L>& a) {
  return a[L - 1] >> 63;
}

template <int L>
Int<L> add(const Int<L>& a, const Int<L>& b) {
  Int<L> r;
  u64 carry = 0;
#pragma GCC unroll 8
  for (int i = 0; i < L; ++i) {
    const u64 s = a[i] + b[i];
    const u64 t = s + carry;
    carry = (s < a[i]) | (t < s);
    r[i] = t;
  }
  return r;
}

template <int L>
Int<L> subtract(const Int<L>& a, const Int<L>& b) {
  Int<L> r;
  u64 borrow = 0;
#pragma GCC unroll 8
  for (int i = 0; i < L; ++i) {
    const u64 d = a[i] - b[i];
    const u64 t = d - borrow;
    borrow = (a[i] < b[i]) | (d < borrow);
    r[i] = t;
  }
  return r;
}

template <int L>
Int<L> negate(const Int<L>& a) {
  return subtract(Int<L>{}, a);
}

template <int L>
bool is_zero(const Int<L>& a) {
#pragma GCC unroll 8
  for (int i = 0; i < L; ++i)
    if (a[i]) return false;
  return true;
}

// Shifts toward the low end, filling with the sign (arithmetic) or with zeros.
// The count is unsigned: a shift is never by a negative amount, and with the
// test against the width every word read lies within the integer.
template <int L>
Int<L> shift_down(const Int<L>& a, unsigned s, bool arithmetic = true) {
  const u64 fill = arithmetic && negative(a) ? ~u64{0} : 0;
  Int<L> r;
  if (s >= 64u * L) {
#pragma GCC unroll 8
    for (int i = 0; i < L; ++i) r[i] = fill;
    return r;
  }
  const int ws = static_cast<int>(s / 64), bs = static_cast<int>(s % 64);
#pragma GCC unroll 8
  for (int i = 0; i < L; ++i) {
    const u64 lo = i + ws < L ? a[i + ws] : fill;
    const u64 hi = i + ws + 1 < L ? a[i + ws + 1] : fill;
    r[i] = bs ? (lo >> bs) | (hi << (64 - bs)) : lo;
  }
  return r;
}

template <int L>
Int<L> shift_up(const Int<L>& a, unsigned s) {
  Int<L> r{};
  if (s >= 64u * L) return r;
  const int ws = static_cast<int>(s / 64), bs = static_cast<int>(s % 64);
  for (int i = L - 1; i >= ws; --i) {
    const u64 hi = a[i - ws];
    const u64 lo = i - ws - 1 >= 0 ? a[i - ws - 1] : 0;
    r[i] = bs ? (hi << bs) | (lo >> (64 - bs)) : hi;
  }
  return r;
}

// The unsigned product of an L-word and an M-word integer, all L + M words.
template <int L, int M>
Int<L + M> multiply_full(const Int<L>& a, const Int<M>& b) {
  Int<L + M> p{};
#pragma GCC unroll 8
  for (int i = 0; i < L; ++i) {
    u64 carry = 0;
#pragma GCC unroll 8
    for (int j = 0; j < M; ++j) {
      u64 lo;
      u64 hi = multiply(a[i], b[j], lo);
      lo += carry;
      hi += lo < carry;
      p[i + j] += lo;
      hi += p[i + j] < lo;
      carry = hi;
    }
    p[i + M] = carry;
  }
  return p;
}

// Index of the highest set bit, -1 for zero.
template <int L>
int top_bit_index(const Int<L>& a) {
#pragma GCC unroll 8
  for (int i = L - 1; i >= 0; --i)
    if (a[i]) return 64 * i + 63 - std::countl_zero(a[i]);
  return -1;
}

template <int L>
bool bit(const Int<L>& a, int i) {
  return i >= 0 && i < 64 * L && ((a[i / 64] >> (i % 64)) & 1);
}

// The 64 bits from bit `low` up.
template <int L>
u64 bits_from(const Int<L>& a, int low) {
  const int w = low / 64, b = low % 64;
  const u64 lo = w < L ? a[w] >> b : 0;
  const u64 hi = b && w + 1 < L ? a[w + 1] << (64 - b) : 0;
  return lo | hi;
}

template <int L>
bool any_below(const Int<L>& a, int n) {
  for (int i = 0; i < L && 64 * i < n; ++i) {
    const int bits = std::min(64, n - 64 * i);
    const u64 mask = bits == 64 ? ~u64{0} : (u64{1} << bits) - 1;
    if (a[i] & mask) return true;
  }
  return false;
}

// ---- Rounding to the extended format.

Bits80 make_bits(bool sign, int exponent_field, u64 significand) {
  return {significand, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | exponent_field)};
}

// M * 2^scale (M >= 0), rounded to nearest even.
template <int L>
Rounded round_magnitude(const Int<L>& M, int scale, bool sign) {
  const int top = top_bit_index(M);
  if (top < 0) return {make_bits(sign, 0, 0), 0};
  // The last place kept: 64 bits, or down to the smallest denormal's place.
  int q = std::max(top - 63, smallest_denormal_exponent - scale);
  u64 significand;
  bool guard = false, sticky = false;
  if (q <= 0) {
    significand = M[0] << -q;
  } else {
    significand = bits_from(M, q);
    guard = bit(M, q - 1);
    sticky = any_below(M, q - 1);
  }
  if (guard && (sticky || (significand & 1))) {
    if (++significand == 0) {
      significand = top_bit;
      ++q;
    }
  }
  const bool inexact = guard || sticky;
  Rounded r;
  r.flags = inexact ? flag_inexact : 0;
  if (inexact && top + scale < 1 - exponent_bias) r.flags |= flag_underflow;
  const int field = (significand & top_bit) ? q + scale + 63 + exponent_bias : 0;
  if (field >= static_cast<int>(ext_special_exponent))
    return {make_bits(sign, ext_special_exponent, top_bit), flag_overflow | flag_inexact};
  r.value = make_bits(sign, field, significand);
  return r;
}

// W * 2^scale for a signed W known to within `error` units: the rounded
// value if every value in that interval rounds the same, otherwise nothing.
// Rounding to nearest changes only where the interval holds a midpoint
// between two neighbours of the result.
template <int L>
std::optional<Rounded> round_checked(const Int<L>& W, int scale, u64 error) {
  const bool sign = negative(W);
  const Int<L> magnitude = sign ? negate(W) : W;
  const int top = top_bit_index(magnitude);
  if (top < 0) return std::nullopt;
  int q = top - 63;  // the last place kept, as in round_magnitude
  if (q >= 2 && q <= 64 && q >= smallest_denormal_exponent - scale) {
    // A normal result with all the bits below its last place in the lowest
    // word: the usual case, rounded here.
    const u64 below = q == 64 ? magnitude[0] : magnitude[0] & ((u64{1} << q) - 1);
    const u64 half = u64{1} << (q - 1);
    if (error != 0 && (below > half ? below - half : half - below) <= error) return std::nullopt;
    u64 significand = bits_from(magnitude, q);
    if (below > half || (below == half && (significand & 1))) {
      if (++significand == 0) {
        significand = top_bit;
        ++q;
      }
    }
    const int field = q + scale + 63 + exponent_bias;
    if (field < 0x7FFF) return Rounded{make_bits(sign, field, significand), flag_inexact};
  }
  if (error != 0) {
    Int<L> e{};
    e[0] = error;
    const Int<L> low = subtract(magnitude, e);
    if (negative(low) ||
        !(round_magnitude(low, scale, sign).value == round_magnitude(add(magnitude, e), scale, sign).value))
      return std::nullopt;
  }
  Rounded r = round_magnitude(magnitude, scale, sign);
  r.flags |= flag_inexact;
  return r;
}

// ---- Fixed point: value = W / 2^F, F = 64 N - 3.

template <int N>
struct Fx {
  static constexpr int F = 64 * N - 3;
  Int<N> w{};
};

template <int N>
Fx<N> operator+(const Fx<N>& a, const Fx<N>& b) {
  return {add(a.w, b.w)};
}
template <int N>
Fx<N> operator-(const Fx<N>& a, const Fx<N>& b) {
  return {subtract(a.w, b.w)};
}
template <int N>
Fx<N> operator-(const Fx<N>& a) {
  return {negate(a.w)};
}
template <int N>
bool negative(const Fx<N>& a) {
  return negative(a.w);
}

// The product, truncated toward zero; |a b| must stay below 4.
template <int N>
Fx<N> operator*(const Fx<N>& a, const Fx<N>& b) {
  const bool sign = negative(a) != negative(b);
  const Int<2 * N> p = multiply_full(negative(a) ? negate(a.w) : a.w, negative(b) ? negate(b.w) : b.w);
  Fx<N> r;
  for (int i = 0; i < N; ++i) r.w[i] = (p[i + N - 1] >> 61) | (p[i + N] << 3);
  return sign ? -r : r;
}

#if defined(__SIZEOF_INT128__) && !defined(__EMSCRIPTEN__)
// The first try's product, on 128-bit integers: the same bits as the general one.

inline u128 to_u128(const Fx<2>& a) { return a.w[0] | static_cast<u128>(a.w[1]) << 64; }
inline Fx<2> from_u128(u128 v) { return {{{static_cast<u64>(v), static_cast<u64>(v >> 64)}}}; }

// The product of the magnitudes, bits 125 to 252, truncated as the general one.
inline Fx<2> operator*(const Fx<2>& a, const Fx<2>& b) {
  const bool a_negative = negative(a), b_negative = negative(b);
  const u128 A = a_negative ? -to_u128(a) : to_u128(a), B = b_negative ? -to_u128(b) : to_u128(b);
  const u64 a0 = static_cast<u64>(A), a1 = static_cast<u64>(A >> 64);
  const u64 b0 = static_cast<u64>(B), b1 = static_cast<u64>(B >> 64);
  const u128 p00 = static_cast<u128>(a0) * b0, p01 = static_cast<u128>(a0) * b1;
  const u128 p10 = static_cast<u128>(a1) * b0, p11 = static_cast<u128>(a1) * b1;
  const u128 s1 = (p00 >> 64) + static_cast<u64>(p01) + static_cast<u64>(p10);
  const u128 high = p11 + (p01 >> 64) + (p10 >> 64) + (s1 >> 64);
  const u128 r = (high << 3) | static_cast<u64>(s1) >> 61;
  return from_u128(a_negative != b_negative ? -r : r);
}

inline Fx<2> operator+(const Fx<2>& a, const Fx<2>& b) { return from_u128(to_u128(a) + to_u128(b)); }
inline Fx<2> operator-(const Fx<2>& a, const Fx<2>& b) { return from_u128(to_u128(a) - to_u128(b)); }
inline Fx<2> operator-(const Fx<2>& a) { return from_u128(-to_u128(a)); }
#endif

template <int N>
Fx<N> shift_down(const Fx<N>& a, unsigned s) {
  return {shift_down(a.w, s)};
}

// v * 2^shift, truncated.
template <int N>
Fx<N> from_u64(u64 v, int shift) {
  Int<N> w{};
  w[0] = v;
  const int position = Fx<N>::F + shift;
  return {position >= 0 ? shift_up(w, position) : shift_down(w, -position, false)};
}

template <int N>
Fx<N> one() {
  return from_u64<N>(1, 0);
}

// A table entry (at 2^-253 in four words), truncated to N words.
template <int N>
Fx<N> load(const Words& t) {
  Fx<N> r;
  for (int i = 0; i < N; ++i) r.w[i] = t[i + 4 - N];
  return r;
}

// a / d for a >= 0 and a small divisor.
template <int N>
Fx<N> divide(const Fx<N>& a, std::uint32_t d) {
  Fx<N> r;
  u64 rest = 0;
  for (int i = N - 1; i >= 0; --i) {
    u64 current = (rest << 32) | (a.w[i] >> 32);
    const u64 high = current / d;
    rest = current % d;
    current = (rest << 32) | (a.w[i] & 0xFFFFFFFFu);
    r.w[i] = (high << 32) | (current / d);
    rest = current % d;
  }
  return r;
}

// The top word of a fixed-point value: a signed 64-bit value at 2^-61.
template <int N>
std::int64_t top_word(const Fx<N>& a) {
  return static_cast<std::int64_t>(a.w[N - 1]);
}

// a b at 2^-61, rounded toward minus infinity.
std::int64_t multiply_short(std::int64_t a, std::int64_t b) {
  u64 low;
  u64 high = multiply(static_cast<u64>(a), static_cast<u64>(b), low);
  high -= (a < 0 ? static_cast<u64>(b) : 0) + (b < 0 ? static_cast<u64>(a) : 0);
  return static_cast<std::int64_t>((high << 3) | (low >> 61));
}

// c[0] + x (c[1] + x (c[2] + ...)). The terms from `short_from` on are
// worth less than 2^-67 of the sum, so they are summed in one word.
template <int N>
Fx<N> horner(const Fx<N>* c, int count, const Fx<N>& x, int short_from) {
  Fx<N> p;
  int i = count - 1;
  if (short_from < count - 1) {
    const std::int64_t x_short = top_word(x);
    std::int64_t q = top_word(c[i]);
    for (--i; i >= short_from; --i) q = multiply_short(q, x_short) + top_word(c[i]);
    p.w[N - 1] = static_cast<u64>(q);
  } else {
    p = c[i--];
  }
  for (; i >= 0; --i) p = p * x + c[i];
  return p;
}

// The series' coefficients, enough terms that the first one left out is
// below 2^-(64 N + 4) over the reduced argument's range.
template <int N>
struct Series {
  static constexpr int sin_terms = N == 2 ? 6 : 11;    // u^i / (2i + 3)!, u <= 2^-16.6
  static constexpr int cos_terms = N == 2 ? 6 : 11;    // u^i / (2i + 2)!
  static constexpr int exp_terms = N == 2 ? 11 : 21;   // t^k / k!, |t| <= 2^-9.5
  static constexpr int ln_terms = N == 2 ? 16 : 32;    // z^k / (k + 1), |z| <= 2^-8
  static constexpr int atan_terms = N == 2 ? 10 : 19;  // w^i / (2i + 1), w <= 2^-14
  // The first term summed in one word (on the first try only).
  static constexpr int sin_short = N == 2 ? 4 : sin_terms;
  static constexpr int cos_short = N == 2 ? 4 : cos_terms;
  static constexpr int exp_short = N == 2 ? 8 : exp_terms;
  static constexpr int ln_short = N == 2 ? 9 : ln_terms;
  static constexpr int atan_short = N == 2 ? 5 : atan_terms;
  Fx<N> sin_c[sin_terms], cos_c[cos_terms], exp_c[exp_terms], ln_c[ln_terms], atan_c[atan_terms];

  Series() {
    Fx<N> factorial[2 * sin_terms + 3];  // 1 / k!
    factorial[0] = one<N>();
    for (int k = 1; k < 2 * sin_terms + 3; ++k) factorial[k] = divide(factorial[k - 1], k);
    static_assert(sin_terms == cos_terms && 2 * sin_terms + 3 > exp_terms);
    for (int i = 0; i < sin_terms; ++i) {
      sin_c[i] = i % 2 ? -factorial[2 * i + 3] : factorial[2 * i + 3];
      cos_c[i] = i % 2 ? -factorial[2 * i + 2] : factorial[2 * i + 2];
    }
    for (int k = 0; k < exp_terms; ++k) exp_c[k] = factorial[k];
    for (int k = 0; k < ln_terms; ++k) {
      const Fx<N> c = divide(one<N>(), k + 1);
      ln_c[k] = k % 2 ? -c : c;
    }
    for (int i = 0; i < atan_terms; ++i) {
      const Fx<N> c = divide(one<N>(), 2 * i + 1);
      atan_c[i] = i % 2 ? -c : c;
    }
  }
};

template <int N>
const Series<N>& series() {
  static const Series<N> s;
  return s;
}

// 1 / d for 1 <= d <= 2: a double's quotient, then Newton's steps.
template <int N>
Fx<N> reciprocal(const Fx<N>& d) {
  const double start = 0x1p61 / static_cast<double>(d.w[N - 1]);
  Fx<N> y = from_u64<N>(static_cast<u64>(start * 0x1p63), -63);
  for (int i = 0; i < (N == 2 ? 2 : 3); ++i) y = y + y * (one<N>() - d * y);
  return y;
}

// ---- Arguments.

struct Decoded {
  enum Kind { zero, finite, infinite, nan, invalid } kind;
  bool sign;
  u64 m;  // finite: |x| = m 2^(e - 63), m's top bit set
  int e;
};

Decoded decode(Bits80 x) {
  const bool sign = x.sign_exponent >> 15;
  const int field = x.sign_exponent & 0x7FFF;
  const u64 m = x.significand;
  if (field == 0x7FFF) {
    if (!(m & top_bit)) return {Decoded::invalid, sign, m, 0};  // pseudo-infinity or pseudo-NaN
    return {(m << 1) ? Decoded::nan : Decoded::infinite, sign, m, 0};
  }
  if (field == 0) {
    if (m == 0) return {Decoded::zero, sign, 0, 0};
    const int shift = std::countl_zero(m);  // denormal (or pseudo-denormal)
    return {Decoded::finite, sign, m << shift, 1 - exponent_bias - shift};
  }
  if (!(m & top_bit)) return {Decoded::invalid, sign, m, 0};  // unnormal
  return {Decoded::finite, sign, m, field - exponent_bias};
}

// A NaN operand comes back quiet; a signalling one raises invalid.
Rounded quiet(Bits80 x) {
  const bool signalling = !(x.significand & (u64{1} << 62));
  x.significand |= u64{1} << 62;
  return {x, signalling ? flag_invalid : 0u};
}

constexpr Rounded invalid_result = {default_nan, flag_invalid};

Rounded exact(bool sign, int field, u64 significand) { return {make_bits(sign, field, significand), 0}; }

template <int N>
Int<N + 1> widen(const Fx<N>& a) {
  Int<N + 1> r;
  for (int i = 0; i < N; ++i) r[i] = a.w[i];
  r[N] = negative(a) ? ~u64{0} : 0;
  return r;
}

template <int N>
std::optional<Rounded> round_fx(const Fx<N>& value, int shift, u64 error) {
  return round_checked(value.w, -Fx<N>::F - shift, error);
}

// n ln2 2^-extra_shift at 2^-F in N + 1 words, from ln 2 to 64 (N + 1) bits.
template <int N>
Int<N + 1> multiple_of_ln2(long n, int extra_shift) {
  Int<N + 1> ln2;
  for (int i = 0; i <= N; ++i) ln2[i] = ln2_320[4 - N + i];
  const Int<N + 2> p = multiply_full(ln2, Int<1>{static_cast<u64>(n < 0 ? -n : n)});
  const Int<N + 2> scaled = shift_down(p, 64 * (N + 1) + extra_shift - Fx<N>::F, false);
  Int<N + 1> r;
  for (int i = 0; i <= N; ++i) r[i] = scaled[i];
  return n < 0 ? negate(r) : r;
}

// ---- ln

template <int N>
std::optional<Rounded> ln_try(u64 m, int e, u64 error) {
  const Series<N>& s = series<N>();
  if ((e == 0 && m < top_bit + (top_bit >> 8)) || (e == -1 && m >= ~u64{0} - (u64{1} << 56) + 1)) {
    // Within 2^-8 of 1: ln(1 + z) = z P(z), z = x - 1 exactly.
    const u64 distance = e == 0 ? m - top_bit : -m;
    const int shift = std::countl_zero(distance);
    const Fx<N> z_abs = from_u64<N>(distance, e == 0 ? -63 : -64);
    const Fx<N> z = e == 0 ? z_abs : -z_abs;
    // |z| = Z 2^-z_shift with Z in [1/2, 1).
    const int z_shift = shift - 1 - e;
    const Fx<N> Z = from_u64<N>(distance << shift, -64);
    const Fx<N> y = Z * horner(s.ln_c, s.ln_terms, z, s.ln_short);
    return round_fx(e == 0 ? y : -y, z_shift, error);
  }
  // x = 2^e m', m' r_j = 1 + z with r_j a short reciprocal of m's leading bits.
  const int j = (m >> 55) & 0xFF;
  u64 low;
  const u64 high = multiply(m, log_reciprocals[j], low);
  Int<N> product{};
  product[0] = low;
  product[1] = high;
  const Fx<N> z = Fx<N>{shift_up(product, Fx<N>::F - 79)} - one<N>();
  const Fx<N> sum = load<N>(log_table[j]) + z * horner(s.ln_c, s.ln_terms, z, s.ln_short);
  const Int<N + 1> total = add(widen(sum), multiple_of_ln2<N>(e, 0));
  return round_checked(total, -Fx<N>::F, error);
}

// ---- exp

template <int N>
std::optional<Rounded> exp_try(bool sign, u64 m, int e, long n, u64 error) {
  const Series<N>& s = series<N>();
  // t = x - n ln2 / 256, at 2^-F in N + 1 words. exp calls this only with
  // -70 <= e <= 13, so x moves by at most 8 bits down or 75 up (N = 2).
  Int<N + 1> x{};
  x[0] = m;
  const int position = e - 63 + Fx<N>::F;
  x = position >= 0 ? shift_up(x, position) : shift_down(x, -position, false);
  if (sign) x = negate(x);
  const Int<N + 1> t_wide = subtract(x, multiple_of_ln2<N>(n, 8));
  Fx<N> t;
  for (int i = 0; i < N; ++i) t.w[i] = t_wide[i];
  const Fx<N> y = load<N>(exp2_table[n & 0xFF]) * horner(s.exp_c, s.exp_terms, t, s.exp_short);
  return round_fx(y, -static_cast<int>(n >> 8), error);
}

// ---- sin and cos

// |x| = q pi/2 + r with r = +-R 2^-z, R in [1/2, 2).
template <int N>
struct Reduction {
  Fx<N> R;
  int z = 0;
  bool r_negative = false;
  unsigned q = 0;
};

constexpr u64 pi_over_4_significand = 0xC90FDAA22168C234u;  // pi/4 2^64, truncated

template <int N>
bool reduce(u64 m, int e, Reduction<N>& out) {
  if (e < -1 || (e == -1 && m <= pi_over_4_significand)) {
    out.R = from_u64<N>(m, -64);
    out.z = -(e + 1);
    return true;
  }
  // Payne and Hanek: only the bits of 2/pi that reach the last two integer
  // bits and the fraction of x 2/pi count. Bits first .. first + 64 W - 1.
  constexpr int W = N + 4;
  const int first = std::max(1, e - 64);
  Int<W> B;
  for (int i = 0; i < W; ++i) {
    const int j = first + 64 * i - 1;  // bit j+1 of 2/pi is the word's top bit
    const int w = j / 64, b = j % 64;
    const u64 hi = two_over_pi_bits[w] << b;
    const u64 lo = b ? two_over_pi_bits[w + 1] >> (64 - b) : 0;
    B[W - 1 - i] = hi | lo;
  }
  const Int<W + 1> P = multiply_full(Int<1>{m}, B);
  const int fraction_bits = 64 * W + first + 62 - e;
  out.q = (bit(P, fraction_bits) ? 1 : 0) | (bit(P, fraction_bits + 1) ? 2 : 0);
  Int<W + 1> f = shift_up(P, 64 * (W + 1) - fraction_bits);
  out.r_negative = negative(f);
  if (out.r_negative) {
    f = negate(f);
    ++out.q;
  }
  // The window's truncation leaves the lowest 130 bits of f unknown.
  const int leading = 64 * (W + 1) - 1 - top_bit_index(f);
  if (leading > 64 * (W + 1 - N) - 131) return false;
  f = shift_up(f, leading);
  Fx<N> fraction;
  for (int i = 0; i < N; ++i) fraction.w[i] = f[W + 1 - N + i];
  out.R = Fx<N>{shift_down(fraction.w, 3, false)} * load<N>(pi_over_2);
  out.z = leading;
  return true;
}

template <int N>
struct SinCos {
  Fx<N> sin, cos;
  int sin_shift = 0, cos_shift = 0;
};

template <int N>
std::optional<SinCos<N>> sincos_value(bool sign, u64 m, int e, u64 error) {
  const Series<N>& s = series<N>();
  Reduction<N> r;
  // Without an error bound (the last try) a reduction short of bits goes on.
  if (!reduce(m, e, r) && error != 0) return std::nullopt;
  Fx<N> sin_r, cos_r;
  int sin_shift = 0;
  if (r.z >= 9) {
    // |r| < 2^-8.35: sin r = r (1 - u S(u)), cos r = 1 - u C(u), u = r^2.
    const Fx<N> u = shift_down(r.R * r.R, 2 * std::min(r.z, 64 * N));
    sin_r = r.R - r.R * (u * horner(s.sin_c, s.sin_terms, u, s.sin_short));
    sin_shift = r.z;
    cos_r = one<N>() - u * horner(s.cos_c, s.cos_terms, u, s.cos_short);
  } else {
    // r = k/256 + t, |t| <= 2^-9, from the table of sin and cos at k/256.
    const Fx<N> a = shift_down(r.R, r.z);
    const Fx<N> half = from_u64<N>(1, -9);
    const int k = std::min<u64>(shift_down(a + half, Fx<N>::F - 8).w[0], 201);
    const Fx<N> t = a - from_u64<N>(k, -8);
    const Fx<N> u = t * t;
    const Fx<N> sin_t = t - t * (u * horner(s.sin_c, s.sin_terms, u, s.sin_short));
    const Fx<N> cos_t = one<N>() - u * horner(s.cos_c, s.cos_terms, u, s.cos_short);
    const Fx<N> sa = load<N>(sin_table[k]), ca = load<N>(cos_table[k]);
    sin_r = sa * cos_t + ca * sin_t;
    cos_r = ca * cos_t - sa * sin_t;
  }
  if (r.r_negative) sin_r = -sin_r;
  SinCos<N> out;
  switch (r.q & 3) {
    case 0: out = {sin_r, cos_r, sin_shift, 0}; break;
    case 1: out = {cos_r, -sin_r, 0, sin_shift}; break;
    case 2: out = {-sin_r, -cos_r, sin_shift, 0}; break;
    default: out = {-cos_r, sin_r, 0, sin_shift}; break;
  }
  if (sign) out.sin = -out.sin;
  return out;
}

template <int N>
std::optional<Rounded> sin_try(bool sign, u64 m, int e, u64 error) {
  const auto v = sincos_value<N>(sign, m, e, error);
  if (!v) return std::nullopt;
  return round_fx(v->sin, v->sin_shift, error);
}

template <int N>
std::optional<Rounded> cos_try(bool sign, u64 m, int e, u64 error) {
  const auto v = sincos_value<N>(sign, m, e, error);
  if (!v) return std::nullopt;
  return round_fx(v->cos, v->cos_shift, error);
}

// ---- atan

template <int N>
std::optional<Rounded> atan_try(bool sign, u64 m, int e, u64 error) {
  const Series<N>& s = series<N>();
  // v = |x| or 1/|x|, whichever is at most 1: v = V 2^-z.
  const bool above_one = e > 0 || (e == 0 && m != top_bit);
  const Fx<N> V = above_one ? reciprocal(from_u64<N>(m, -63)) : from_u64<N>(m, -64);
  const int z = above_one ? e : -(e + 1);
  Fx<N> result;
  int shift = 0;
  if (z >= 8) {
    // v < 2^-7: atan v = v A(v^2).
    const Fx<N> w = shift_down(V * V, 2 * std::min(z, 64 * N));
    const Fx<N> y = V * horner(s.atan_c, s.atan_terms, w, s.atan_short);
    if (above_one) {
      result = load<N>(pi_over_2) - shift_down(y, z);
    } else {
      result = y;
      shift = z;
    }
  } else {
    // atan v = atan c + atan u, c = k/64, u = (v - c) / (1 + v c), |u| <= 2^-7.
    const Fx<N> v = z >= 0 ? shift_down(V, z) : V + V;
    const Fx<N> half = from_u64<N>(1, -7);
    const int k = std::min<u64>(shift_down(v + half, Fx<N>::F - 6).w[0], 64);
    const Fx<N> c = from_u64<N>(k, -6);
    const Fx<N> u = (v - c) * reciprocal(one<N>() + v * c);
    const Fx<N> a = load<N>(atan_table[k]) + u * horner(s.atan_c, s.atan_terms, u * u, s.atan_short);
    result = above_one ? load<N>(pi_over_2) - a : a;
  }
  return round_fx(sign ? -result : result, shift, error);
}

// ---- The fast path: ln, exp and atan in about 90 bits.
//
// A 64-bit result needs far fewer than the first try's 125 bits: the value
// is worked out in two-word fixed point, the series' small terms in one
// word, with an error bound proved beside each function, and rounded when
// the interval the bound gives holds no midpoint between two neighbours of
// the result. Where it holds one (a few calls in a million at most, for
// arguments drawn at random) and where the result is not a normal number,
// the tries above take over.
//
// Every step truncates (toward minus infinity); each bound below adds up
// the truncations it takes, in units of 2^-k, written "u_k".

inline u128 product(u64 a, u64 b) {
  const U128 p = wide_product(a, b);
  return u128{p.hi} << 64 | p.lo;
}
inline u64 high(u64 a, u64 b) { return wide_product(a, b).hi; }
inline u64 high_word(u128 v) { return static_cast<u64>(v >> 64); }
inline u64 low_word(u128 v) { return static_cast<u64>(v); }
inline bool negative(u128 v) { return v >> 127; }
// A signed value of two words shifted down, filling with its sign.
inline u128 shift_down_signed(u128 v, int s) { return negative(v) ? ~(~v >> s) : v >> s; }
inline i64 signed_word(u128 v, int s) { return static_cast<i64>(low_word(shift_down_signed(v, s))); }

// a b / 2^64, rounded toward minus infinity, for signed a and b: one
// instruction where the machine has it, else from the unsigned product.
inline i64 high_signed(i64 a, i64 b) {
#if defined(__SIZEOF_INT128__) && (defined(__x86_64__) || defined(__aarch64__)) && !defined(DISPLAY_SOFT_LIMBS)
  __extension__ using i128 = __int128;
  return static_cast<i64>(static_cast<i128>(a) * b >> 64);
#else
  u64 h = high(static_cast<u64>(a), static_cast<u64>(b));
  h -= (a < 0 ? static_cast<u64>(b) : 0) + (b < 0 ? static_cast<u64>(a) : 0);
  return static_cast<i64>(h);
#endif
}

// The top two words of the product of two two-word values, short of the
// true a b / 2^128 by less than 3 units: the low words' product is left
// out and the two cross products are truncated.
inline u128 product_high(u128 a, u128 b) {
  const u64 a1 = high_word(a), a0 = low_word(a), b1 = high_word(b), b0 = low_word(b);
  return product(a1, b1) + high_word(product(a1, b0)) + high_word(product(a0, b1));
}

// round(2^scale / k), a series' coefficient.
constexpr i64 reciprocal_at(u64 k, int scale) { return static_cast<i64>(((u128{1} << scale) + k / 2) / k); }

// ln 2 2^128, truncated (short by less than a unit).
constexpr u64 ln2_high = ln2_320[4], ln2_low = ln2_320[3];

// n ln 2 2^(128 - shift) for |n| < 2^22.01, short by less than 1 + |n| 2^-shift
// units, at most 2^126 for the shifts the functions use.
inline u128 multiple_of_ln2(i64 n, int shift) {
  const u64 n_abs = n < 0 ? 0 - static_cast<u64>(n) : static_cast<u64>(n);
  const u128 v = (product(n_abs, ln2_high) << (64 - shift)) + (product(n_abs, ln2_low) >> shift);
  return n < 0 ? -v : v;
}

struct Fast {
  bool applies = false;  // a normal result, which the fast path computes
  // The approximation rounded to nearest, as words: a Rounded built in
  // memory here and copied whole into the caller's would be read back
  // before its stores had landed, which costs more than the rounding.
  u64 significand = 0;
  std::uint16_t sign_exponent = 0;
  u64 distance = 0;        // from the nearest midpoint, in units of its last bit
  u64 bound = 0;           // the error bound, in the same units
  u128 approximation = 0;  // the value before rounding: R 2^scale
  int scale = 0;
  bool decided() const { return applies && distance > bound; }
  Bits80 bits() const { return {significand, sign_exponent}; }
  Rounded value() const { return {bits(), flag_inexact}; }
};

// R 2^scale, R > 0 known to within `bound` units: rounded to 64 bits. The
// value is decided when R lies more than the bound from a midpoint. `top` is
// the index of R's top bit, 64 or more. The bound must stay below a quarter
// of the result's last place, so that near a power of two (where the places
// halve below it) the interval still holds no midpoint of the binade below.
inline Fast round_fast(u128 R, int scale, bool sign, u64 bound, int top) {
  const int q = top - 63;  // the bits below the last place kept
  const u64 below = q == 64 ? low_word(R) : low_word(R) & ((u64{1} << q) - 1);
  const u64 half = u64{1} << (q - 1);
  Fast f;
  f.bound = bound;
  f.approximation = R;
  f.scale = scale;
  f.distance = below > half ? below - half : half - below;
  u64 significand = low_word(R >> q);
  int field = top + scale + exponent_bias;
  if (below > half && ++significand == 0) {
    significand = top_bit;
    ++field;
  }
  f.applies = field >= 1 && field < static_cast<int>(ext_special_exponent);
  f.significand = significand;
  f.sign_exponent = static_cast<std::uint16_t>((sign ? 0x8000 : 0) | field);
  return f;
}
// The same with the top bit found in R (R must be 2^64 or more).
inline Fast round_fast(u128 R, int scale, bool sign, u64 bound) {
  return round_fast(R, scale, sign, bound, 127 - std::countl_zero(high_word(R)));
}

// exp x = 2^(n / 256) exp t with t = x - n ln2 / 256, |t| < 2^-9.5 (n as
// exp has it, |n| < 2^22.01), and exp t = 1 + t + t^2 / 2 + t^3 P(t) with
// P(t) = 1/6 + t/24 + t^2/120 + t^3/720 + t^4/5040.
//
// The bound, for x = m 2^(e - 63) with -70 <= e <= 13:
//   t at u_112: x truncated (< 1), n ln2 / 256 (< 1 + 2^22.01 2^-24): |dt| < 2^-110.8.
//   t^2 at u_128 from |t| at u_128: two products (< 2) and 2 |t| |dt|: < 2^-119;
//     t^2 / 2 at u_127 from it: < 2^-120.
//   P at u_65 from t and t^2 at u_64: p0's rounding (1/2), the truncations
//     of p1 t and of t^2 (...) (1 each), p1 |dt| (< 1/8), the inner part's
//     (< 3) damped by t^2: < 3 u_65; with the terms left out, |t|^5 / 8!
//     (1 + |t|) < 2^-62.9: < 2^-62.1.
//   t^3 at u_90 from t^2 at u_82 and t at u_72: < 2^-90 + 2^-82 |t| + t^2
//     2^-72 < 2^-89.1; t^3 P at u_91: < 2^-91 + 2^-89.1 / 6 + 2^-28.5 2^-62.1
//     < 2^-89.4.
//   So E = exp t to within 2^-89.4 + 2^-120 + 2^-110.8 < 2^-89.3 (E < 1.0014).
//   2^(j / 256) rounded at 2^-253 and truncated to u_125 (< 2^-125), the
//     product's truncation (< 3 u_124) and 2 2^-89.3: 2^-88.3 < 2^35.7 u_124.
// The bound taken, 2^37 u_124, is over twice that; the result's last place is
// 2^60 u_124 or more, so a value comes out undecided about once in 2^22.
constexpr u64 exp_bound = u64{1} << 37;

[[gnu::always_inline]] inline Fast exp_fast(bool sign, u64 m, int e, long n) {
  const int x_shift = e + 49;  // m 2^(e - 63) at 2^-112
  // (x_shift < 64: two words, each shifted once.)
  u128 X = x_shift > 0    ? u128{m >> (64 - x_shift)} << 64 | u128{m << x_shift}
           : x_shift == 0 ? u128{m}
                          : u128{m >> -x_shift};
  if (sign) X = -X;
  const u128 t = X - multiple_of_ln2(n, 24);  // at 2^-112, signed
  const u128 t_abs = (negative(t) ? -t : t) << 16;
  const u64 a1 = high_word(t_abs), a0 = low_word(t_abs);
  const u128 t2 = product(a1, a1) + (product(a1, a0) >> 63);  // t^2 at 2^-128
  static constexpr i64 p[] = {reciprocal_at(6, 65), reciprocal_at(24, 65), reciprocal_at(120, 65),
                              reciprocal_at(720, 65), reciprocal_at(5040, 65)};
  const i64 t64 = signed_word(t, 48);   // t at 2^-64
  const i64 s = high_signed(t64, t64);  // t^2 at 2^-64, not waiting for t2
  // In two halves, p0 + p1 t and t^2 (...), that do not wait for each other.
  const i64 P =
      p[0] + high_signed(p[1], t64) + high_signed(s, p[2] + high_signed(p[3], t64) + high_signed(p[4], s));  // at 2^-65
  // t^3 beside P, so that the product waits for neither.
  const i64 t3 = high_signed(static_cast<i64>(low_word(t2 >> 46)), signed_word(t, 40));  // at 2^-90
  const i64 t3P = high_signed(t3, P);                                                    // at 2^-91
  // E = exp t at 2^-127, below 2^128.
  const u128 E = (u128{1} << 127) + (t << 15) + (t2 >> 2) + (static_cast<u128>(static_cast<__int128>(t3P)) << 36);
  const Words& T = exp2_table[n & 0xFF];
  const u128 R = product_high(u128{T[3]} << 64 | T[2], E);  // at 2^-124
  // R lies between 2^123 and 2^125, and below 2^124 only for some t < 0
  // with j = 0: a branch nearly always taken, where finding the top bit
  // would make the shifts wait.
  const int scale = -124 + static_cast<int>(n >> 8);
  if (R >> 124) [[likely]]
    return round_fast(R, scale, false, exp_bound, 124);
  return round_fast(R, scale, false, exp_bound, 123);
}

// ln x within 2^-8 of 1, x = 1 + z with z = +-D 2^-64 exactly (0 < D <=
// 2^56): ln(1 + z) = z G(z), G(z) = 1 - z/2 + z^2/3 - z^3 Q(z), Q(z) = 1/4 -
// z/5 + z^2/6 - ... - z^7/11, so that the result is good relative to z.
//
// The bound: z/2 exact; z^2/3 from z^2 (exact) and 1/3 at u_128, halved:
//   < 2.5 u_127. Q at u_64 from z and z^2 at u_64, as for ln below: < 3.2
//   u_64; with the terms left out, |z|^8 / 12 (1 + |z|) < 2^-67.5: < 2^-62.2.
//   |z|^3 at u_86 from z^2 at u_79 and z at u_71 (exact): < 2^-86 + 2^-79
//   2^-8 < 2^-85.4; z^3 Q at u_86: < 2^-86 + 2^-85.4 / 4 + 2^-24 2^-62.2 <
//   2^-84.6. So G to within 2^-84.6 + 3.5 u_127 < 2^-84.5, and R = D G
//   (R below 2^127.01, truncated twice) within R 2^-84.5 + 2 < 2^42.6 units.
// The bound taken, 2^44 units, is 2.6 times that; the result's last place is
// 2^62 units or more.
constexpr u64 ln_near_one_bound = u64{1} << 44;

// (Out of line: inlined, it crowds the registers of ln's usual case, and
// the programs rarely take ln so near 1.)
[[gnu::noinline]] Fast ln_near_one(u64 m, int e) {
  const bool z_negative = e < 0;
  const u64 D = z_negative ? 0 - m : (m - top_bit) << 1;  // |z| at 2^-64
  static constexpr i64 q[] = {reciprocal_at(4, 64),  -reciprocal_at(5, 64), reciprocal_at(6, 64),
                              -reciprocal_at(7, 64), reciprocal_at(8, 64),  -reciprocal_at(9, 64),
                              reciprocal_at(10, 64), -reciprocal_at(11, 64)};
  const i64 z64 = z_negative ? -static_cast<i64>(D) : static_cast<i64>(D);
  const i64 s = static_cast<i64>(high(D, D));  // z^2 at 2^-64
  const i64 Q =
      q[0] + high_signed(q[1], z64) +
      high_signed(s, q[2] + high_signed(q[3], z64) +
                         high_signed(s, q[4] + high_signed(q[5], z64) + high_signed(s, q[6] + high_signed(q[7], z64))));
  const u128 z2 = product(D, D);                               // z^2 at 2^-128, exact
  const u64 z3 = high(low_word(z2 >> 49), D << 7);             // |z|^3 at 2^-86
  const u128 z3Q = u128{high(z3, static_cast<u64>(Q))} << 41;  // at 2^-127
  constexpr u128 one_third = ~u128{0} / 3;                     // 2^128 / 3, truncated
  const u128 odd = (u128{D} << 62) + z3Q;                      // |z/2 + z^3 Q| at 2^-127
  const u128 G = (u128{1} << 127) + (product_high(z2, one_third) >> 1) + (z_negative ? odd : -odd);
  const int c = std::countl_zero(D);
  const u64 normalized = D << c;
  const u128 R = product(normalized, high_word(G)) + high(normalized, low_word(G));  // |ln x| at 2^-(127 + c)
  return round_fast(R, -127 - c, z_negative, ln_near_one_bound);
}

// ln x = e ln2 - ln r_j + ln(1 + z) for x = m' 2^e, m' in [1, 2), and
// 1 + z = m' r_j with r_j the short reciprocal of m''s leading bits (|z| <=
// 2^-9, exactly: z at 2^-79 in two words); ln(1 + z) = z - z^2 / 2 + z^3 Q(z)
// with Q(z) = 1/3 - z/4 + z^2/5 - ... + z^6/9. More than 2^-8 from x = 1
// (nearer, ln_near_one above) |ln x| > 2^-9, whose last place is 2^-72 or
// more.
//
// The bound, at u_113:
//   e ln2 (|e| < 2^15): < 1 + |e| 2^-15 < 2; -ln r_j rounded at 2^-253 and
//     truncated: < 1; z exact; z^2 / 2 from z's words: < 1.
//   Q at u_64 from z and z^2 at u_64, as P for exp (q1 |dz| < 1/4, z^2's
//     error times the inner part < 1/4): < 3.2 u_64; with the terms left out,
//     |z|^7 / 10 (1 + |z|) < 2^-66: < 2^-62.2.
//   z^2 Q at u_81 from z^2 at u_81: < 2^-81 + 2^-81 / 3 + 2^-18 2^-62.2 < 2^-79.4;
//     z^3 Q at u_89 with |z| at u_72: < 2^-89 + 2^-79.4 2^-9 + 2^-19.6 2^-72 < 2^-87.6.
//   So ln x to within 2^-87.6 + 4 u_113 < 2^25.5 u_113.
// The bound taken, 2^27 u_113, is nearly three times that; the result's last
// place is 2^41 u_113 or more, so a value comes out undecided about once in
// 2^13 where |ln x| < 2^-8, far less often farther from 1.
constexpr u64 ln_bound = u64{1} << 27;

[[gnu::always_inline]] inline Fast ln_fast(u64 m, int e) {
  const int j = (m >> 55) & 0xFF;
  if ((e == 0 && j == 0) || (e == -1 && j >= 254)) return ln_near_one(m, e);  // within 2^-8 of 1
  const u128 Z = product(m, log_reciprocals[j]) - (u128{1} << 79);            // z at 2^-79, signed
  const bool z_negative = negative(Z);
  const u128 z_abs = z_negative ? -Z : Z;
  const u64 a1 = high_word(z_abs), a0 = low_word(z_abs);  // a1 < 2^7
  // z^2 at 2^-112 (z^2 / 2 at 2^-113): Z^2 / 2^46.
  const u128 z2 = (product(a1, a1) << 82) + (product(a1, a0) << 19) + (product(a0, a0) >> 46);
  static constexpr i64 q[] = {reciprocal_at(3, 64), -reciprocal_at(4, 64), reciprocal_at(5, 64), -reciprocal_at(6, 64),
                              reciprocal_at(7, 64), -reciprocal_at(8, 64), reciprocal_at(9, 64)};
  const i64 z64 = signed_word(Z, 15);   // z at 2^-64
  const i64 s = high_signed(z64, z64);  // z^2 at 2^-64, not waiting for z2
  // In pairs, q_k + q_(k+1) z, that do not wait for each other.
  const i64 Q = q[0] + high_signed(q[1], z64) +
                high_signed(s, q[2] + high_signed(q[3], z64) +
                                   high_signed(s, q[4] + high_signed(q[5], z64) + high_signed(s, q[6])));
  const u64 z2Q = high(low_word(z2 >> 31), static_cast<u64>(Q));  // at 2^-81
  const u128 z3Q = u128{high(z2Q, low_word(z_abs >> 7))} << 24;   // |z|^3 Q at 2^-113
  const Words& L = log_table[j];
  const u128 sum = multiple_of_ln2(e, 15) + ((u128{L[3]} << 64 | L[2]) >> 12) + (Z << 34) - z2 +
                   (z_negative ? -z3Q : z3Q);  // ln x at 2^-113, signed
  const bool sign = negative(sum);
  return round_fast(sign ? -sum : sum, -113, sign, ln_bound);
}

// atan of a small value v = sqrt(w), w <= 2^-14 at 2^-128: atan v = v F(w),
// F(w) = 1 - w/3 + w^2 B(w), B(w) = 1/5 - w/7 + w^2/9 - w^3/11 + w^4/13.
// F comes back at 2^-127, at most 2^127.
//
// The bound: w/3 from w and 1/3 at u_128 (< 4 u_128), halved: < 3 u_127.
//   B at u_64 from w and w^2 at u_64, as P for exp: < 3 u_64; with the terms
//   left out, w^5 / 15 (1 + w) < 2^-73.9: < 2^-62.4. w^2 at u_92 from w at
//   u_78: < 2^-92 + 2 w 2^-78 < 2^-90.4; w^2 B at u_92: < 2^-92 + 2^-90.4 / 5
//   + 2^-28 2^-62.4 < 2^-89.8. So F to within 2^-89.7, and a caller's error
//   in w a third of it again.
inline u128 atan_factor(u128 w) {
  static constexpr i64 b[] = {reciprocal_at(5, 64), -reciprocal_at(7, 64), reciprocal_at(9, 64), -reciprocal_at(11, 64),
                              reciprocal_at(13, 64)};
  constexpr u128 one_third = ~u128{0} / 3;  // 2^128 / 3, truncated
  const i64 w64 = static_cast<i64>(high_word(w));
  const i64 s = static_cast<i64>(high(high_word(w), high_word(w)));  // w^2 at 2^-64
  const i64 B = b[0] + high_signed(b[1], w64) + high_signed(s, b[2] + high_signed(b[3], w64) + high_signed(s, b[4]));
  const u64 w78 = low_word(w >> 50);
  const u128 w2B = u128{high(high(w78, w78), static_cast<u64>(B))} << 35;  // at 2^-127
  return (u128{1} << 127) - (product_high(w, one_third) >> 1) + w2B;
}

// |u|^2 at 2^-128 from |u| at 2^-128 (below 2^121), short by less than 2 units.
inline u128 square_high(u128 a) {
  const u64 a1 = high_word(a), a0 = low_word(a);
  return product(a1, a1) + (product(a1, a0) >> 63);
}

// A table entry (at 2^-253) at 2^-127, truncated.
inline u128 entry_127(const Words& t) { return (u128{t[3]} << 64 | t[2]) << 2 | t[1] >> 62; }

// atan x for x = m 2^(e - 63), in three ranges.
//
// |x| < 2^-7: atan x = x F(x^2). F to within 2^-89.7 (x^2 truncated: a
//   third of a unit more), the product truncated (< 2 units): R to within
//   2^37.6 units, taken as 2^39.
// 2^-7 <= |x| < 2^8: with c = k/64 near |x| or 1/|x| (k from 0 to 64),
//   atan |x| = atan c + atan u, u = (|x| - c) / (1 + |x| c), or
//   atan |x| = pi/2 - atan c - atan u, u = (1 - c |x|) / (|x| + c), each
//   |u| < 2^-7 and the quotient's parts exact. u from a double quotient
//   corrected once by its remainder, at u_116: the double's quotient within
//   2^-51 |u| + 2^-68 < 2^-58, so the remainder within 2^-57, its product by
//   the reciprocal's double within 2^-116 + 2^-118 + 2^-57 2^-51 < 2^-106.9.
//   atan u = u F(u^2): F to within 2^-89.7, |u| F within 2^-7 2^-89.7 +
//   2^-106.9 + 3 u_127; atan c and pi/2 rounded and truncated at u_127 (< 1
//   each): < 2^-96.6 in all, 2^30.4 u_127, taken as 2^32.
// |x| >= 2^8: atan |x| = pi/2 - atan u, u = 1/|x| < 2^-8 from a reciprocal
//   within 2^-120 of its value: 2^-8 2^-89.7 + 4 u_127 < 2^29.4 u_127, taken
//   as 2^32.
// Every result's last place is 2^56 units or more.
constexpr u64 atan_small_bound = u64{1} << 39;
constexpr u64 atan_bound = u64{1} << 32;

[[gnu::always_inline]] inline Fast atan_fast(bool sign, u64 m, int e) {
  if (e < -7) {
    const int w_shift = -2 * (e + 1);  // x^2 = (m 2^-64)^2 2^(2e + 2)
    const u128 w = w_shift >= 128 ? 0 : product(m, m) >> w_shift;
    const u128 F = atan_factor(w);
    const u128 R = product(m, high_word(F)) + high(m, low_word(F));
    return round_fast(R, e - 126, sign, atan_small_bound);
  }
  const u128 half_pi = entry_127(pi_over_2);
  if (e >= 8) {
    const Fx<2> y = reciprocal(from_u64<2>(m, -63));  // 1 / m' at 2^-125
    const u128 Y = (u128{y.w[1]} << 64 | y.w[0]) << 2;
    const int w_shift = 2 * e - 2;
    const u128 w = w_shift >= 128 ? 0 : product_high(Y, Y) >> w_shift;
    const u128 uF = e - 1 >= 128 ? 0 : product_high(Y, atan_factor(w)) >> (e - 1);
    return round_fast(half_pi - uF, -127, sign, atan_bound);
  }
  const bool above_one = e > 0 || (e == 0 && m != top_bit);
  // |x| as a double (its power of two exact), for the nearest k only.
  const double x_abs = static_cast<double>(m) * std::bit_cast<double>(static_cast<u64>(e - 63 + 1023) << 52);
  const int k = static_cast<int>((above_one ? 64 / x_abs : 64 * x_abs) + 0.5);
  // The quotient's parts at 2^-126; above one both divided by 2^(e + 1),
  // so that the divisor lies between 1/2 and 2.
  const u128 mk = product(m, static_cast<u64>(k));
  const u128 numerator = above_one ? (u128{1} << (125 - e)) - (mk << 56) : (u128{m} << (e + 63)) - (u128(k) << 120);
  const u128 divisor = above_one ? (u128{m} << 62) + (u128(k) << (119 - e)) : (u128{1} << 126) + (mk << (e + 57));
  const double reciprocal_d = 1 / (static_cast<double>(high_word(divisor)) * 0x1p-62);
  const i64 u0 = static_cast<i64>(static_cast<double>(signed_word(numerator, 58)) * reciprocal_d);  // at 2^-68
  const u64 u0_abs = u0 < 0 ? 0 - static_cast<u64>(u0) : static_cast<u64>(u0);
  const u128 divisor_u0 = (product(high_word(divisor), u0_abs) >> 4) + (product(low_word(divisor), u0_abs) >> 68);
  const u128 remainder = numerator - (u0 < 0 ? -divisor_u0 : divisor_u0);  // at 2^-126
  const i64 correction = high_signed(signed_word(remainder, 7), static_cast<i64>(reciprocal_d * 0x1p61));
  const u128 u =
      (static_cast<u128>(static_cast<__int128>(u0)) << 48) + static_cast<u128>(static_cast<__int128>(correction));
  const bool u_negative = negative(u);
  const u128 u_abs = (u_negative ? -u : u) << 12;  // at 2^-128
  const u128 uF = product_high(u_abs, atan_factor(square_high(u_abs)));
  const u128 a = entry_127(atan_table[k]) + (u_negative ? -uF : uF);
  return round_fast(above_one ? half_pi - a : a, -127, sign, atan_bound);
}

// The first try, the second, and if both are too close to call (never seen),
// the second's value rounded as it stands.
// A test build checks the second try on its own.
#ifdef TRANSCENDENTAL_SECOND_TRY_ONLY
constexpr bool first_try = false;
#else
constexpr bool first_try = true;
#endif

template <typename Try>
Rounded first_second_last(Try attempt) {
  if (first_try)
    if (auto r = attempt.template operator()<2>(error_ulps)) return *r;
  if (auto r = attempt.template operator()<4>(error_ulps)) return *r;
  return *attempt.template operator()<4>(0);
}

// The tries, apart from the fast path, so that its registers are its own.
[[gnu::noinline]] Rounded ln_tries(u64 m, int e) {
  return first_second_last([&]<int N>(u64 error) { return ln_try<N>(m, e, error); });
}

[[gnu::noinline]] Rounded atan_tries(bool sign, u64 m, int e) {
  return first_second_last([&]<int N>(u64 error) { return atan_try<N>(sign, m, e, error); });
}

[[gnu::noinline]] Rounded exp_tries(bool sign, u64 m, int e, long n) {
  return first_second_last([&]<int N>(u64 error) { return exp_try<N>(sign, m, e, n, error); });
}

// exp's finite arguments: those whose result rounds to 1, overflows or
// underflows to 0, and the rest with n, the nearest multiple of ln2 / 256
// (near enough: |x - n ln2 / 256| < 2^-9.5).
struct ExpArgument {
  enum Kind { one, overflow, underflow, reduced } kind;
  long n = 0;
};

[[gnu::always_inline]] inline ExpArgument exp_argument(const Decoded& d) {
  // |x| < 2^-70: exp x = 1 + x rounds to 1.
  if (d.e < -70) return {ExpArgument::one};
  // Beyond 11357 exp overflows; below -11400 it rounds to 0 (2^13 <= |x| < 2^14 there).
  if (d.e >= 14 || (d.e == 13 && d.m > (d.sign ? u64{11400} : u64{11357}) << 50))
    return {d.sign ? ExpArgument::underflow : ExpArgument::overflow};
  // |x| 256 / ln 2 = m (2^63 / ln 2) 2^(e - 118), rounded half up; all in
  // integers, where a double's conversions would lengthen the wait for n.
  constexpr u64 two_63_over_ln2 = 0xb8aa3b295c17f0bbu;  // truncated
  const int shift = 118 - d.e;                          // 105 to 188: below 1/2 beyond 128
  // Rounded half up: the count of halves, m (2^63 / ln 2) / 2^(shift - 1)
  // truncated, plus 1, halved; from the product's high word alone, as
  // shift - 1 is 64 or more.
  const u64 halves = shift > 128 ? 0 : high(d.m, two_63_over_ln2) >> (shift - 65);
  const long n = static_cast<long>((halves + 1) >> 1);
  return {ExpArgument::reduced, d.sign ? -n : n};
}

// The functions, inlined into both of their forms below.
[[gnu::always_inline]] inline Rounded ln_of(Bits80 x) {
  const Decoded d = decode(x);
  switch (d.kind) {
    case Decoded::nan: return quiet(x);
    case Decoded::invalid: return invalid_result;
    case Decoded::zero: return {make_bits(true, 0x7FFF, top_bit), flag_divide_by_zero};
    case Decoded::infinite: return d.sign ? invalid_result : exact(false, 0x7FFF, top_bit);
    case Decoded::finite: break;
  }
  if (d.sign) return invalid_result;
  if (d.e == 0 && d.m == top_bit) return exact(false, 0, 0);
  if (first_try)
    if (const Fast f = ln_fast(d.m, d.e); f.decided()) return f.value();
  return ln_tries(d.m, d.e);
}

[[gnu::always_inline]] inline Rounded exp_of(Bits80 x) {
  const Decoded d = decode(x);
  switch (d.kind) {
    case Decoded::nan: return quiet(x);
    case Decoded::invalid: return invalid_result;
    case Decoded::zero: return exact(false, exponent_bias, top_bit);
    case Decoded::infinite: return d.sign ? exact(false, 0, 0) : exact(false, 0x7FFF, top_bit);
    case Decoded::finite: break;
  }
  const ExpArgument a = exp_argument(d);
  if (a.kind == ExpArgument::one) return {make_bits(false, exponent_bias, top_bit), flag_inexact};
  if (a.kind == ExpArgument::overflow) return {make_bits(false, 0x7FFF, top_bit), flag_overflow | flag_inexact};
  if (a.kind == ExpArgument::underflow) return {make_bits(false, 0, 0), flag_underflow | flag_inexact};
  if (first_try)
    if (const Fast f = exp_fast(d.sign, d.m, d.e, a.n); f.decided()) return f.value();
  return exp_tries(d.sign, d.m, d.e, a.n);
}

[[gnu::always_inline]] inline Rounded atan_of(Bits80 x) {
  const Decoded d = decode(x);
  switch (d.kind) {
    case Decoded::nan: return quiet(x);
    case Decoded::invalid: return invalid_result;
    case Decoded::zero: return exact(d.sign, 0, 0);
    case Decoded::infinite: {
      Rounded r = *round_checked(load<4>(pi_over_2).w, -Fx<4>::F, 0);
      if (d.sign) r.value.sign_exponent |= 0x8000;
      return r;
    }
    case Decoded::finite: break;
  }
  if (first_try)
    if (const Fast f = atan_fast(d.sign, d.m, d.e); f.decided()) return f.value();
  return atan_tries(d.sign, d.m, d.e);
}

// The value as the extended type, with the result's faults raised. Inexact
// is not raised: no check looks at it, and raising it would cost an
// operation on nearly every call.
ext extended(const Rounded& r) {
  if (r.flags & faults::all) faults::raise(r.flags);
  return ext_from_bits(r.value);
}

// Everything but the fast path's decided value, out of the way of the
// functions on extended values: special arguments and results, and the
// tries (the fast path taken again first, a few calls in a million).
[[gnu::noinline, gnu::cold]] ext ln_rest(Bits80 x) { return extended(ln_of(x)); }
[[gnu::noinline, gnu::cold]] ext exp_rest(Bits80 x) { return extended(exp_of(x)); }
[[gnu::noinline, gnu::cold]] ext atan_rest(Bits80 x) { return extended(atan_of(x)); }

}  // namespace

Rounded ln(Bits80 x) { return ln_of(x); }
Rounded exp(Bits80 x) { return exp_of(x); }
Rounded atan(Bits80 x) { return atan_of(x); }

// On extended values the fast path's value, where it decides, is made
// straight from its words: it raises no fault but inexact.
ext ln(ext x) {
  const Bits80 b = bits_of(x);
  const Decoded d = decode(b);
  if (first_try && d.kind == Decoded::finite && !d.sign && !(d.e == 0 && d.m == top_bit))
    if (const Fast f = ln_fast(d.m, d.e); f.decided()) return ext_from_bits(f.bits());
  return ln_rest(b);
}

ext exp(ext x) {
  const Bits80 b = bits_of(x);
  const Decoded d = decode(b);
  if (first_try && d.kind == Decoded::finite)
    if (const ExpArgument a = exp_argument(d); a.kind == ExpArgument::reduced)
      if (const Fast f = exp_fast(d.sign, d.m, d.e, a.n); f.decided()) return ext_from_bits(f.bits());
  return exp_rest(b);
}

ext atan(ext x) {
  const Bits80 b = bits_of(x);
  const Decoded d = decode(b);
  if (first_try && d.kind == Decoded::finite)
    if (const Fast f = atan_fast(d.sign, d.m, d.e); f.decided()) return ext_from_bits(f.bits());
  return atan_rest(b);
}

RoundedPair sincos(Bits80 x) {
  const Decoded d = decode(x);
  switch (d.kind) {
    case Decoded::nan: return {quiet(x), quiet(x)};
    case Decoded::invalid:
    case Decoded::infinite: return {invalid_result, invalid_result};
    case Decoded::zero: return {exact(d.sign, 0, 0), exact(false, exponent_bias, top_bit)};
    case Decoded::finite: break;
  }
  const auto both = [&]<int N>(u64 error) -> std::optional<RoundedPair> {
    const auto v = sincos_value<N>(d.sign, d.m, d.e, error);
    if (!v) return std::nullopt;
    const auto s = round_fx(v->sin, v->sin_shift, error);
    const auto c = round_fx(v->cos, v->cos_shift, error);
    if (!s || !c) return std::nullopt;
    return RoundedPair{*s, *c};
  };
  if (first_try)
    if (auto r = both.template operator()<2>(error_ulps)) return *r;
  // One of the two was too close to call: each on its own, as sin and cos do.
  return {sin(x), cos(x)};
}

Rounded sin(Bits80 x) {
  const Decoded d = decode(x);
  switch (d.kind) {
    case Decoded::nan: return quiet(x);
    case Decoded::invalid:
    case Decoded::infinite: return invalid_result;
    case Decoded::zero: return exact(d.sign, 0, 0);
    case Decoded::finite: break;
  }
  return first_second_last([&]<int N>(u64 error) { return sin_try<N>(d.sign, d.m, d.e, error); });
}

Rounded cos(Bits80 x) {
  const Decoded d = decode(x);
  switch (d.kind) {
    case Decoded::nan: return quiet(x);
    case Decoded::invalid:
    case Decoded::infinite: return invalid_result;
    case Decoded::zero: return exact(false, exponent_bias, top_bit);
    case Decoded::finite: break;
  }
  return first_second_last([&]<int N>(u64 error) { return cos_try<N>(d.sign, d.m, d.e, error); });
}

namespace {
[[gnu::noinline, gnu::cold]] ext sin_rest(Bits80 x) { return extended(sin(x)); }
[[gnu::noinline, gnu::cold]] ext cos_rest(Bits80 x) { return extended(cos(x)); }
}  // namespace

// On extended values the first try's value, where it decides, is made into
// the extended type here; the rest goes through the functions above.
ext sin(ext x) {
  const Bits80 b = bits_of(x);
  const Decoded d = decode(b);
  if (first_try && d.kind == Decoded::finite)
    if (const std::optional<Rounded> r = sin_try<2>(d.sign, d.m, d.e, error_ulps)) return extended(*r);
  return sin_rest(b);
}

ext cos(ext x) {
  const Bits80 b = bits_of(x);
  const Decoded d = decode(b);
  if (first_try && d.kind == Decoded::finite)
    if (const std::optional<Rounded> r = cos_try<2>(d.sign, d.m, d.e, error_ulps)) return extended(*r);
  return cos_rest(b);
}

}  // namespace display::numbers

namespace display::numbers::fast_path {

namespace {

Probe probe(const Fast& f) {
  Probe p;
  p.applies = f.applies;
  p.decided = f.decided();
  p.value = f.value();
  p.distance_over_bound = static_cast<double>(f.distance) / static_cast<double>(f.bound);
  p.approximation_high = high_word(f.approximation);
  p.approximation_low = low_word(f.approximation);
  p.scale = f.scale;
  p.bound = f.bound;
  return p;
}

}  // namespace

Probe ln(Bits80 x) {
  const Decoded d = decode(x);
  if (d.kind != Decoded::finite || d.sign || (d.e == 0 && d.m == top_bit)) return {};
  return probe(ln_fast(d.m, d.e));
}

Probe atan(Bits80 x) {
  const Decoded d = decode(x);
  if (d.kind != Decoded::finite) return {};
  return probe(atan_fast(d.sign, d.m, d.e));
}

Probe exp(Bits80 x) {
  const Decoded d = decode(x);
  if (d.kind != Decoded::finite) return {};
  const ExpArgument a = exp_argument(d);
  if (a.kind != ExpArgument::reduced) return {};
  return probe(exp_fast(d.sign, d.m, d.e, a.n));
}

}  // namespace display::numbers::fast_path
