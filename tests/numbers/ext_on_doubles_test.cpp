// The extended type's products and sums on doubles against the extended
// type itself (the x87 on x86-64, where the software type is compared as
// well; the software type elsewhere): wherever covered() holds, the same
// bits. Random operands over the whole range covered and past it, operands
// made to round at a tie or next to one, at every binade's edge, and the
// explorer's own orbits in its deep view. EXT_ON_DOUBLES_ROUNDS multiplies
// the number of cases (a long run by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "display/numbers/ext.h"
#include "display/numbers/ext_on_doubles.h"
#include "display/numbers/soft_extended.h"

namespace {

using display::ext;
using display::ExtOnDoubles;
using display::ExtPair;
using display::SoftExtended;
using u64 = std::uint64_t;

int rounds() {
  const char* text = std::getenv("EXT_ON_DOUBLES_ROUNDS");
  return text != nullptr ? std::max(1, std::atoi(text)) : 1;
}

u64 bits(double d) { return std::bit_cast<u64>(d); }

template <class T>
ExtPair pair_of(T v) {
  const double hi = static_cast<double>(v);
  return {hi, static_cast<double>(v - T(hi))};
}
template <class T>
display::Bits80 bits80(T v) {
  if constexpr (std::is_same_v<T, SoftExtended>)
    return v.bits();
  else
    return display::bits_of(v);
}

// Whether a pair holds exactly v: lo is v - hi, a difference the
// extended type makes exactly (v and hi lie within half a unit of hi, on
// v's grid or one twice as fine).
template <class T>
bool holds(ExtPair a, T v) {
  return bits80(T(a.lo)) == bits80(v - T(a.hi)) && bits80(T(a.hi) + T(a.lo)) == bits80(v);
}

// The explorer's step in the extended type of T, and on doubles.
struct Z {
  double x, y;
  bool operator==(const Z& o) const { return bits(x) == bits(o.x) && bits(y) == bits(o.y); }
};
template <class T>
Z step_in(double x, double y, double cx, double cy) {
  const T sx = T(x) * x, sy = T(y) * y;
  return {static_cast<double>((sx - sy) + T(cx)), static_cast<double>((T(x) * 2) * y + T(cy))};
}
// The step on doubles; covered says whether it applied.
Z step_on_doubles(double x, double y, double cx, double cy, bool& covered) {
  ExtOnDoubles on;
  const auto [sx, sy, xy2] = on.complex_square(x, y);
  const Z z{on.sum_rounded_to_double(on.difference(sx, sy), on.addend(cx)),
            on.sum_rounded_to_double(xy2, on.addend(cy))};
  covered = on.covered();
  // The sums rounded to 64 bits as pairs, then to double: the same.
  ExtOnDoubles apart;
  const auto [ax, ay, axy2] = apart.complex_square(x, y);
  const Z z_apart{apart.rounded_to_double(apart.sum(apart.difference(ax, ay), apart.addend(cx))),
                  apart.rounded_to_double(apart.sum(axy2, apart.addend(cy)))};
  if (apart.covered() != covered || (covered && !(z_apart == z)))
    ADD_FAILURE() << std::hexfloat << "z = " << x << " + " << y << " i, c = " << cx << " + " << cy
                  << " i: the sums rounded to double at once and apart differ";
  return z;
}
// The same for two steps at once, in lanes: each lane as the step alone.
void check_lanes(const double (&x)[2], const double (&y)[2], const double (&cx)[2], const double (&cy)[2]) {
  using display::DoubleLanes;
  display::ExtOnDoubleLanes on;
  const auto [sx, sy, xy2] = on.complex_square(DoubleLanes{x[0], x[1]}, DoubleLanes{y[0], y[1]});
  const DoubleLanes zx = on.sum_rounded_to_double(on.difference(sx, sy), on.addend(DoubleLanes{cx[0], cx[1]}));
  const DoubleLanes zy = on.sum_rounded_to_double(xy2, on.addend(DoubleLanes{cy[0], cy[1]}));
  for (int m = 0; m < 2; ++m) {
    bool covered;
    const Z alone = step_on_doubles(x[m], y[m], cx[m], cy[m], covered);
    ASSERT_EQ(on.covered(m), covered) << std::hexfloat << x[m] << " " << y[m] << " " << cx[m] << " " << cy[m];
    if (covered) {
      ASSERT_EQ((Z{zx[m], zy[m]}), alone);
    }
  }
}

// Counts the cases checked and those covered; every covered case must match.
struct Tally {
  long cases = 0, covered = 0;
};

// Checks one step against every extended type of the build.
void check_step(double x, double y, double cx, double cy, Tally& tally) {
  bool covered;
  const Z fast = step_on_doubles(x, y, cx, cy, covered);
  ++tally.cases;
  if (!covered) return;
  ++tally.covered;
  const Z want = step_in<ext>(x, y, cx, cy);
  ASSERT_EQ(fast, want) << std::hexfloat << "z = " << x << " + " << y << " i, c = " << cx << " + " << cy << " i: got "
                        << fast.x << ", " << fast.y << ", want " << want.x << ", " << want.y;
  if constexpr (!display::ext_in_software) {
    ASSERT_EQ(fast, step_in<SoftExtended>(x, y, cx, cy)) << std::hexfloat << x << " " << y << " " << cx << " " << cy;
  }
}

// One product against the extended type's.
template <class T>
void check_product_in(double x, double y, ExtPair p) {
  ASSERT_TRUE(holds(p, T(x) * y)) << std::hexfloat << x << " * " << y << ": " << p.hi << " + " << p.lo;
}
void check_product(double x, double y, Tally& tally) {
  ExtOnDoubles on;
  const ExtPair p = on.product(x, y);
  ++tally.cases;
  if (!on.covered()) return;
  ++tally.covered;
  check_product_in<ext>(x, y, p);
  if constexpr (!display::ext_in_software) check_product_in<SoftExtended>(x, y, p);
}

// The parts of z * z against the extended type's.
template <class T>
void check_complex_square_in(double x, double y, const ExtOnDoubles::ComplexSquare& z) {
  ASSERT_TRUE(holds(z.xx.value, T(x) * x)) << std::hexfloat << x << " squared";
  ASSERT_TRUE(holds(z.yy.value, T(y) * y)) << std::hexfloat << y << " squared";
  ASSERT_TRUE(holds(z.twice_xy.value, (T(x) * 2) * y)) << std::hexfloat << "2 * " << x << " * " << y;
}
void check_complex_square(double x, double y, Tally& tally) {
  ExtOnDoubles on;
  const ExtOnDoubles::ComplexSquare z = on.complex_square(x, y);
  ++tally.cases;
  if (!on.covered()) return;
  ++tally.covered;
  check_complex_square_in<ext>(x, y, z);
  if constexpr (!display::ext_in_software) check_complex_square_in<SoftExtended>(x, y, z);
}

// One sum of two extended values (64 bits each) against the extended type's.
template <class T>
void check_sum_in(T a, T b, bool subtract) {
  ExtOnDoubles on;
  const ExtPair r = subtract ? on.difference(pair_of(a), pair_of(b)) : on.sum(pair_of(a), pair_of(b));
  if (!on.covered()) return;
  ASSERT_TRUE(holds(r, subtract ? a - b : a + b))
      << std::hexfloat << static_cast<double>(a) << (subtract ? " - " : " + ") << static_cast<double>(b);
}
bool sum_covered(ext a, ext b) {
  ExtOnDoubles on;
  (void)on.sum(pair_of(a), pair_of(b));
  return on.covered();
}

// An extended value from a 64-bit significand (top bit set) and the exponent
// of its top bit.
ext ext_of(u64 significand, int exponent, bool negative) {
  return display::ext_from_bits(
      {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent + display::ext_bias))});
}
[[maybe_unused]] SoftExtended soft_of(ext v) { return SoftExtended::from_bits(display::bits_of(v)); }

// A double with the given 53-bit significand (top bit set) and exponent.
double double_of(u64 significand, int exponent) { return std::ldexp(static_cast<double>(significand), exponent - 52); }

TEST(ExtOnDoubles, CoversItsRangeAndNothingBeyond) {
  const double below_8 = std::nextafter(8.0, 0.0), low = std::ldexp(1.0, -17);
  struct Case {
    double x, y;
    bool covered;
  } cases[] = {
      {1.5, -0.75, true},
      {low, below_8, true},
      {-below_8, -low, true},
      {8.0, 1.0, false},
      {1.0, std::nextafter(low, 0.0), false},
      {0.0, 1.0, false},
      {-0.0, 1.0, false},
      {1.0, 5e-324, false},
      {1.0, std::numeric_limits<double>::infinity(), false},
      {std::numeric_limits<double>::quiet_NaN(), 1.0, false},
      {1e300, 1e-300, false},
  };
  for (const Case& c : cases) {
    ExtOnDoubles on;
    (void)on.product(c.x, c.y);
    EXPECT_EQ(on.covered(), c.covered) << c.x << " * " << c.y;
  }
  // The parts of z * z: |x| and |y| from 2^-17 to below 8.
  for (const Case& c : cases) {
    ExtOnDoubles on;
    (void)on.complex_square(c.x, c.y);
    EXPECT_EQ(on.covered(), c.covered) << c.x << " + " << c.y << " i";
  }
  EXPECT_TRUE(ExtOnDoubles::addend_in_range(-127.9));
  EXPECT_FALSE(ExtOnDoubles::addend_in_range(-128.0));
  EXPECT_TRUE(ExtOnDoubles::addend_in_range(std::ldexp(1.0, -34)));
  EXPECT_FALSE(ExtOnDoubles::addend_in_range(std::nextafter(std::ldexp(1.0, -34), 0.0)));
  EXPECT_FALSE(ExtOnDoubles::addend_in_range(-0.0));
  EXPECT_FALSE(ExtOnDoubles::addend_in_range(std::numeric_limits<double>::quiet_NaN()));
  // Sums: addends from 2^-34 to 128, zero not among them.
  EXPECT_TRUE(sum_covered(ext(std::ldexp(1.0, -34)), ext(-127.9)));
  EXPECT_FALSE(sum_covered(ext(128.0), ext(1.0)));
  EXPECT_FALSE(sum_covered(ext(1.0), ext(std::ldexp(1.0, -35))));
  EXPECT_FALSE(sum_covered(ext(1.0), ext(0.0)));
}

TEST(ExtOnDoubles, ProductsRoundAsTheExtendedType) {
  std::mt19937_64 random(1);
  Tally tally;
  const int n = 300000 * rounds();
  for (int i = 0; i < n && !HasFatalFailure(); ++i) {
    // Random significands over every binade covered (and one past each end).
    const u64 mx = (random() >> 11) | 1ull << 52;
    const double x = double_of(mx, static_cast<int>(random() % 23) - 18) * (random() & 1 ? -1 : 1);
    const double y = double_of((random() >> 11) | 1ull << 52, static_cast<int>(random() % 23) - 18);
    check_product(x, y, tally);
    check_product(x, x, tally);
    check_complex_square(x, y, tally);
    // y made so that the 106-bit product's low 42 bits (those the rounding
    // to 64 bits drops when the product has 106) are half a unit, or one
    // off it: x's odd significand has an inverse modulo 2^42.
    const u64 odd = mx | 1, mask = (1ull << 42) - 1;
    u64 inverse = 1;
    for (int j = 0; j < 6; ++j) inverse *= 2 - odd * inverse;
    const u64 target = (1ull << 41) + static_cast<u64>(static_cast<int>(random() % 5) - 2);
    const u64 my = ((target * inverse) & mask) | ((random() % 1024) | 1024) << 42;
    const double x_odd = std::copysign(double_of(odd, std::ilogb(x)), x);
    check_product(x_odd, double_of(my, static_cast<int>(random() % 19) - 16), tally);
    // Products next to a power of two, where the binade changes: y near
    // 2^k / x, a few units either side.
    const double y_edge = std::ldexp(1.0, static_cast<int>(random() % 6)) / x;
    double y_near = y_edge;
    for (int j = static_cast<int>(random() % 4); j > 0; --j)
      y_near = std::nextafter(y_near, random() & 1 ? 0.0 : 100.0);
    check_product(x, y_near, tally);
  }
  // Squares whose rounding lands on a power of two from below or above:
  // the neighbours of sqrt(2) * 2^j and of 2^j themselves.
  for (int j = -17; j <= 2 && !HasFatalFailure(); ++j) {
    for (const double centre : {std::ldexp(std::sqrt(2.0), j), std::ldexp(1.0, j)}) {
      double x = centre;
      for (int s = 0; s < 64; ++s) x = std::nextafter(x, 0.0);
      for (int s = 0; s < 128; ++s, x = std::nextafter(x, 100.0)) {
        check_product(x, x, tally);
        check_complex_square(x, centre, tally);
      }
    }
  }
  EXPECT_GT(tally.covered, tally.cases / 2);
}

TEST(ExtOnDoubles, SumsRoundAsTheExtendedType) {
  std::mt19937_64 random(2);
  long cases = 0, covered = 0;
  const int n = 400000 * rounds();
  for (int i = 0; i < n && !HasFatalFailure(); ++i) {
    // a's exponent from -35 to 7 (one past each end), b's up to 42 binades
    // below it, b's significand rounding the exact sum at a tie or one unit
    // off it (its last bits 100...0 plus -1, 0 or 1), or at random.
    const int ea = static_cast<int>(random() % 43) - 35;
    const int d = static_cast<int>(random() % 43);
    const u64 ma = random() | 1ull << 63;
    u64 mb = random() | 1ull << 63;
    if (d > 0 && random() % 4 != 0) {
      const u64 low = (1ull << (d - 1)) + static_cast<u64>(static_cast<int>(random() % 3) - 1);
      mb = (mb & ~((1ull << d) - 1)) | (low & ((1ull << d) - 1));
    }
    // Sometimes b with no more than 53 bits (a double, as c is).
    if (random() % 4 == 0) mb &= ~0x7ffull;
    const ext a = ext_of(ma, ea, random() & 1), b = ext_of(mb, ea - d, random() & 1);
    for (const bool subtract : {false, true}) {
      ++cases;
      covered += sum_covered(a, subtract ? -b : b);
      check_sum_in<ext>(a, b, subtract);
      check_sum_in<ext>(b, a, subtract);
      if constexpr (!display::ext_in_software) check_sum_in<SoftExtended>(soft_of(a), soft_of(b), subtract);
    }
    // Sums next to a power of two and exact cancellations: b = 2^k - a
    // rounded, nudged by a unit or two of a.
    const ext edge = ext(std::ldexp(1.0, static_cast<int>(random() % 8) - 1)) - a;
    const ext unit = ext_of(1ull << 63, ea - 63, false);
    const ext near = edge + unit * static_cast<int>(random() % 5 - 2);
    check_sum_in<ext>(a, near, false);
    check_sum_in<ext>(a, -a, false);
    check_sum_in<ext>(a, a + unit, true);
    if constexpr (!display::ext_in_software) check_sum_in<SoftExtended>(soft_of(a), soft_of(near), false);
  }
  EXPECT_GT(covered, cases / 3);
}

TEST(ExtOnDoubles, StepsAsTheExtendedType) {
  std::mt19937_64 random(3);
  Tally tally;
  std::uniform_real_distribution<double> plane(-3.0, 3.0), c_plane(-2.0, 2.0);
  const int n = 300000 * rounds();
  for (int i = 0; i < n && !HasFatalFailure(); ++i) {
    const double cx = c_plane(random), cy = c_plane(random);
    check_step(plane(random), plane(random), cx, cy, tally);
    // z of every size the step covers and past it: random exponents.
    const double x = std::ldexp(plane(random), static_cast<int>(random() % 24) - 20);
    const double y = std::ldexp(plane(random), static_cast<int>(random() % 24) - 20);
    check_step(x, y, cx, cy, tally);
    // |x| = |y| (a difference of zero) and x^2 - y^2 = -c (a sum of zero).
    check_step(x, -x, cx, cy, tally);
    check_step(x, x, -(x * x), cy, tally);
    check_lanes({x, plane(random)}, {y, plane(random)}, {cx, c_plane(random)}, {cy, -cx});
  }
  EXPECT_GT(tally.covered, tally.cases / 3);
}

// The explorer's deep view (centre -0.7436438870 + 0.1318259042 i, half
// width 1e-10): orbits of its points step by step, every step checked; the
// orbit itself continues in the extended type.
TEST(ExtOnDoubles, StepsAsTheExtendedTypeOnTheExplorersOrbits) {
  std::mt19937_64 random(4);
  std::uniform_real_distribution<double> offset(-1e-10, 1e-10);
  Tally tally;
  const int points = 1000 * rounds();
  for (int p = 0; p < points && !HasFatalFailure(); ++p) {
    const double cx = -0.7436438870 + offset(random), cy = 0.1318259042 + offset(random) * 0.75;
    double x = cx, y = cy;
    for (int k = 0; k < 10000 && x * x + y * y <= 128 && !HasFatalFailure(); ++k) {
      check_step(x, y, cx, cy, tally);
      const Z z = step_in<ext>(x, y, cx, cy);
      x = z.x;
      y = z.y;
    }
  }
  // Nearly every step of these orbits is covered.
  EXPECT_GT(tally.covered, tally.cases * 99 / 100);
}

}  // namespace
