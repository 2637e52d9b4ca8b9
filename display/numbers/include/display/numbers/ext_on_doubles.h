// The extended type's products and sums of doubles, computed exactly with
// doubles alone: every result is the extended type's own (64-bit
// significand, rounded to nearest even), held as the exact sum of two
// doubles. Only over a stated range of operands, which the operations
// check (a double addend's range the caller may check once, beforehand):
// covered() says whether all of them lay inside it, and where one did not,
// the caller computes the same in the extended type instead.
//
// For the software type, where a product is a long run of integer
// instructions: on doubles (one instruction for each operation, on every
// machine and in WebAssembly, IEEE's round to nearest even everywhere) a
// step of a few products and sums takes a fraction of the time. No flag is
// raised: the software type raises none either for normal operands and
// results, which is all the range covers.
//
// Why the results are exact. A pair (h, l) holds the value v = h + l, where
// h is a normal double of binade e (2^e <= |h| < 2^(e+1)), l is a multiple
// of 2^(e-64) with |l| <= 2^(e-53) (half a unit of h), and v has 64 bits;
// or h = l = +0.
//
// - The exact product (x * y = p + q, p = fl(x * y)): Dekker's split of
//   each factor into 26 and 27 bits and his error term, exact in binary64
//   with rounding to nearest when nothing overflows or underflows (Dekker,
//   "A floating-point technique for extending the available precision",
//   1971; the form below as in Ogita, Rump and Oishi, "Accurate sum and dot
//   product", 2005). Factors from 2^-17 to below 8 keep every partial
//   product far from both ends. For a square the two cross terms are one,
//   doubled (exact), as in Hida, Li and Bailey's double-double square.
// - The exact sum of two doubles (a + b = s + t, s = fl(a + b)): Knuth's
//   TwoSum, exact for any finite doubles whose sum does not overflow.
// - Rounding h + l (h = fl(h + l), so |l| <= half a unit of h) to 64 bits:
//   the value lies in h's binade, unless h is a power of two and l has the
//   other sign, when it lies in the binade below (its 64-bit unit half as
//   large). The unit u is 2^(e-63) of the value's binade e. Rounding l to a
//   multiple of u, to nearest even, rounds h + l: h is a multiple of 2^11 u
//   (an even multiple), so the parity of h + l's last kept bit is l's. That
//   rounding is (l + c) - c with c = 1.5 * 2^52 u: l + c stays in c's binade
//   (|l| <= 2^10 u), whose unit is u, and 1.5 * 2^52 is even, so the
//   addition rounds l to nearest even multiple of u; the subtraction is
//   exact (both in one binade). c is made from h's bits: the bits of |h|
//   less one (when l has the other sign) keep h's exponent field unless h is
//   a power of two, and then give the binade below, as wanted. The result
//   (h, RN(l)) is again a pair, |RN(l)| <= 2^10 u.
// - The sum of two pairs A = (ah, al), B = (bh, bl), ah and bh of binades
//   ea >= eb, both from -34 to 6 (so ea - eb <= 40): (s, t) = TwoSum(ah, bh)
//   exactly; al, bl and t are multiples of 2^(eb-64) (t of the unit of bh),
//   |al + bl| <= 2^(ea-52) and |t| <= half a unit of s <= 2^(ea-52), so
//   al + bl and then w = (al + bl) + t are integers times 2^(eb-64) below
//   2^(ea-eb+13) <= 2^53 of them: both additions exact, A + B = s + w.
//   Then (h, l) = TwoSum(s, w) has h = fl(A + B) and l = A + B - h, and
//   rounding (h, l) as above gives the sum rounded to 64 bits. An exact
//   zero gives +0 (s is +0 or not zero, and fl(s + w) then +0), as in the
//   extended type; no operand is zero.
// - A pair rounded to double: fl(h + l), one correctly rounded addition of
//   the exact value (its binade far above the denormals). A sum rounded to
//   64 bits and then to double needs no binade below a power of two (see
//   rounded_low).
// - Twice a pair is exact (each half doubled).
//
// The same for two values at once, in the lanes of a vector of two doubles
// (one instruction for both where the machine has such vectors: SSE2,
// NEON, WebAssembly's SIMD128; elementwise operations, each rounded as the
// scalar one): each lane is covered or not on its own.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <type_traits>

namespace display {

// Every operation on doubles must round once to binary64 (no wider
// intermediate format, no fused multiply-add: -ffp-contract=off).
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double at each operation");

// Two doubles as one vector, and their bits.
using DoubleLanes = double __attribute__((vector_size(16)));
using BitLanes = std::uint64_t __attribute__((vector_size(16)));

// An extended value as the exact sum of two doubles (see above), or two
// such values in lanes.
template <class D>
struct BasicExtPair {
  D hi, lo;
};
using ExtPair = BasicExtPair<double>;

template <class D>
class BasicExtOnDoubles {
  static constexpr bool in_lanes = std::is_same_v<D, DoubleLanes>;
  using U = std::conditional_t<in_lanes, BitLanes, std::uint64_t>;
  using Pair = BasicExtPair<D>;

 public:
  // The range covered: each operand of a sum, by its high part, from
  // 2^-34 to below 128 (zero not included); the factors of a product from
  // 2^-17 to below 8.
  static constexpr int addend_low = -34, addend_high = 7;
  static constexpr int factor_low = -17, factor_high = 3;

  // A pair or a double known to lie in the range of addends.
  struct Addend {
    Pair value;
  };
  // The parts of z * z for z = x + y i: x * x, y * y and (x * 2) * y, each
  // rounded to 64 bits. Covered when both squares' high parts lie from
  // 2^-34 to below 64, that is |x| and |y| from 2^-17 to below 8 (the
  // squares of 2^-17 and of the largest double below 8 round to 2^-34 and
  // to 64 - 2^-46): then x * y lies from 2^-34 to below 64, and all three
  // are addends.
  struct ComplexSquare {
    Addend xx, yy, twice_xy;
  };
  [[gnu::always_inline]] ComplexSquare complex_square(D x, D y) {
    const Pair xx = exact_square(x), yy = exact_square(y), xy = exact_product(x, y);
    inside_ &= inside(xx.hi, addend_low, factor_high * 2) & inside(yy.hi, addend_low, factor_high * 2);
    return {{xx}, {yy}, {twice(xy)}};
  }
  // x * y, rounded to 64 bits.
  [[gnu::always_inline]] Pair product(D x, D y) {
    inside_ &= inside(x, factor_low, factor_high) & inside(y, factor_low, factor_high);
    return exact_product(x, y);
  }
  // c as an addend, its range checked.
  [[gnu::always_inline]] Addend addend(D c) {
    inside_ &= inside(c, addend_low, addend_high);
    return {{c, D{}}};
  }
  // c as an addend whose range the caller has checked before
  // (addend_in_range gave true).
  [[gnu::always_inline]] static Addend checked_addend(D c) { return {{c, D{}}}; }
  static bool addend_in_range(double c) {
    const double magnitude = c < 0 ? -c : c;
    return magnitude >= static_cast<double>(1ull << (addend_low + 40)) / static_cast<double>(1ull << 40) &&
           magnitude < static_cast<double>(1ull << addend_high);
  }

  // a + b and a - b, rounded to 64 bits.
  [[gnu::always_inline]] Pair sum(Addend a, Addend b) { return rounded_sum(a.value, b.value); }
  [[gnu::always_inline]] Pair difference(Addend a, Addend b) {
    return rounded_sum(a.value, Pair{-b.value.hi, -b.value.lo});
  }
  [[gnu::always_inline]] Pair sum(Pair a, Addend b) { return sum(checked(a), b); }
  [[gnu::always_inline]] Pair sum(Addend a, Pair b) { return sum(a, checked(b)); }
  [[gnu::always_inline]] Pair sum(Pair a, Pair b) { return sum(checked(a), checked(b)); }
  [[gnu::always_inline]] Pair difference(Pair a, Pair b) { return difference(checked(a), checked(b)); }
  // a + b rounded to 64 bits and then to double, as the extended type's
  // sum stored into a double.
  [[gnu::always_inline]] D sum_rounded_to_double(Addend a, Addend b) {
    D h, l;
    exact_sum(a.value, b.value, h, l);
    return h + rounded_low(h, l, false);
  }
  [[gnu::always_inline]] D sum_rounded_to_double(Pair a, Addend b) { return sum_rounded_to_double(checked(a), b); }
  // 2 * a, exact.
  [[gnu::always_inline]] static Pair twice(Pair a) { return {a.hi * 2, a.lo * 2}; }
  // a rounded to double, as the extended type's store into a double.
  [[gnu::always_inline]] static D rounded_to_double(Pair a) { return a.hi + a.lo; }

  // Whether every operand so far (of the lane) lay inside the range
  // covered: then every result so far is the extended type's.
  bool covered() const
    requires(!in_lanes)
  {
    return inside_ != 0;
  }
  bool covered(int lane) const
    requires in_lanes
  {
    return inside_[lane] != 0;
  }
  // The same for both lanes: all ones in a lane covered, else 0.
  BitLanes covered_lanes() const
    requires in_lanes
  {
    return inside_;
  }

 private:
  // All ones (a lane's) when 2^low <= |v| < 2^high, else 0 (for a zero,
  // infinity or NaN too).
  [[gnu::always_inline]] static U inside(D v, int low, int high) {
    const D magnitude = std::bit_cast<D>(std::bit_cast<U>(v) & ~(1ull << 63));
    const double from = static_cast<double>(1ull << (low + 40)) / static_cast<double>(1ull << 40);
    const double to = static_cast<double>(1ull << high);
    if constexpr (in_lanes)
      return std::bit_cast<U>((magnitude >= from) & (magnitude < to));
    else
      return 0 - static_cast<U>(magnitude >= from && magnitude < to);
  }
  [[gnu::always_inline]] Addend checked(Pair a) {
    inside_ &= inside(a.hi, addend_low, addend_high);
    return {a};
  }
  // The sum of two addends exactly as h + l, h = fl(a + b) (above).
  [[gnu::always_inline]] static void exact_sum(Pair a, Pair b, D& h, D& l) {
    D s, t;
    two_sum(a.hi, b.hi, s, t);
    const D w = (a.lo + b.lo) + t;
    two_sum(s, w, h, l);
  }
  // The same rounded to 64 bits.
  [[gnu::always_inline]] static Pair rounded_sum(Pair a, Pair b) {
    D h, l;
    exact_sum(a, b, h, l);
    return rounded(h, l);
  }
  // Dekker's exact product (above), rounded to 64 bits.
  [[gnu::always_inline]] static Pair exact_product(D x, D y) {
    const D p = x * y;
    const D x1 = high_half(x), x2 = x - x1;
    const D y1 = high_half(y), y2 = y - y1;
    const D q = x2 * y2 - (((p - x1 * y1) - x2 * y1) - x1 * y2);
    return rounded(p, q);
  }
  // The same for x * x: the two cross terms as one, doubled (exact).
  [[gnu::always_inline]] static Pair exact_square(D x) {
    const D p = x * x;
    const D x1 = high_half(x), x2 = x - x1;
    const D q = x2 * x2 - ((p - x1 * x1) - (x1 * x2) * 2);
    return rounded(p, q);
  }
  // Veltkamp's split: the high 26 bits of a (the rest, a - high_half(a),
  // fits 26 bits and a sign).
  [[gnu::always_inline]] static D high_half(D a) {
    const D c = a * 134217729.0;  // 2^27 + 1
    return c - (c - a);
  }
  [[gnu::always_inline]] static void two_sum(D a, D b, D& s, D& t) {
    s = a + b;
    const D b_part = s - a;
    t = (a - (s - b_part)) + (b - b_part);
  }
  // (h, l), h = fl(h + l), rounded to 64 bits (see above).
  [[gnu::always_inline]] static Pair rounded(D h, D l) { return {h, rounded_low(h, l, true)}; }
  // l rounded to a multiple of the 64-bit unit of h + l. Without the binade
  // below a power of two (below_powers false), for a value then rounded to
  // double: h = 2^e with l of the other sign then rounds l to a multiple
  // of twice the unit, and fl(h + that) is h as fl(h + the right one) is,
  // both within half a unit of the double below h (a tie goes to h, the
  // even one).
  [[gnu::always_inline]] static D rounded_low(D h, D l, bool below_powers) {
    U hb = std::bit_cast<U>(h);
    if (below_powers) hb -= (hb ^ std::bit_cast<U>(l)) >> 63;
    const D c = std::bit_cast<D>((hb & (0x7ffull << 52)) + ((1ull << 51) - (11ull << 52)));
    return (l + c) - c;
  }

  U inside_ = ~U{};
};

using ExtOnDoubles = BasicExtOnDoubles<double>;
// Two lanes at once.
using ExtOnDoubleLanes = BasicExtOnDoubles<DoubleLanes>;

}  // namespace display
