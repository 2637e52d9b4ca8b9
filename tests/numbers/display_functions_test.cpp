// The display's ln, exp, sin, cos and atan as programs meet them: the faults
// they raise (those of the x87's functions), and sincos against sin and cos;
// the quick sign and exponent test of the extended type.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "display/console.h"
#include "display/numbers/faults.h"

namespace {

using display::Bits80;
using display::ext;

// Builds a value from its raw fields: the top bit of sign_exponent is the sign, the low 15 bits
// are the exponent biased by 0x3FFF, and the significand holds its integer bit explicitly.
// from_bits(0x4004, ~0ull) has exponent 0x4004 - 0x3FFF = 5 and all ones, so it lies just under
// 2^6 = 64.
ext from_bits(int sign_exponent, std::uint64_t significand) {
  return display::ext_from_bits({significand, static_cast<std::uint16_t>(sign_exponent)});
}

const ext half_pi = from_bits(0x3FFF, 0xC90FDAA22168C235u);  // pi/2 rounded

// The name becomes the test's suffix through the lambda of the instantiation, so it has to be
// unique in the table and made of letters, digits and underscores.
struct FaultCase {
  const char* name;
  ext (*f)(ext);
  ext x;
  // The whole set of flags expected, not a minimum: 0 demands that the call raises none.
  display::faults::Flags raised;
};

class FunctionFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(FunctionFaults, AreThoseOfTheX87Functions) {
  const FaultCase& c = GetParam();
  // Flags accumulate until cleared, so one left by earlier code would be counted against this
  // call.
  display::faults::clear();
  (void)display::bits_of(c.f(c.x));
  const display::faults::Flags raised = display::faults::raised();
  // The flags are already copied into raised; clearing here keeps them from reaching later tests.
  display::faults::clear();
  EXPECT_EQ(raised, c.raised);
}

// Far beyond a double's range, hence built from bits. It is still finite, so sin takes it without
// a fault where infinity raises invalid.
const ext huge = from_bits(0x7000, 0x8000000000000000u);  // 2^4097
using namespace display::faults;
// The exp thresholds lie either side of 16384 * ln 2, about 11356.52, where the result reaches
// 2^16384 and no longer fits. At -11390 the result is below the smallest normal, 2^-16382, but
// above the smallest denormal, 2^-16445, and no flag is expected.
INSTANTIATE_TEST_SUITE_P(Table, FunctionFaults,
                         testing::Values(FaultCase{"ln_zero", display::ln, ext(0.0), divide_by_zero},
                                         FaultCase{"ln_minus_zero", display::ln, -ext(0.0), divide_by_zero},
                                         FaultCase{"ln_negative", display::ln, ext(-1.0), invalid},
                                         FaultCase{"ln_minus_infinity", display::ln, -ext(INFINITY), invalid},
                                         FaultCase{"ln_tiny", display::ln, from_bits(0, 1), 0},
                                         FaultCase{"ln_huge", display::ln, huge, 0},
                                         FaultCase{"exp_above_threshold", display::exp, ext(11356.6), overflow},
                                         FaultCase{"exp_below_threshold", display::exp, ext(11356.5), 0},
                                         FaultCase{"exp_huge", display::exp, huge, overflow},
                                         FaultCase{"exp_minus_huge", display::exp, -huge, 0},
                                         FaultCase{"exp_to_denormal", display::exp, ext(-11390.0), 0},
                                         FaultCase{"exp_minus_infinity", display::exp, -ext(INFINITY), 0},
                                         FaultCase{"sin_infinity", display::sin, ext(INFINITY), invalid},
                                         FaultCase{"cos_minus_infinity", display::cos, -ext(INFINITY), invalid},
                                         FaultCase{"sin_huge", display::sin, huge, 0},
                                         FaultCase{"atan_infinity", display::atan, ext(INFINITY), 0},
                                         FaultCase{"atan_huge", display::atan, -huge, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class SinCosArguments : public testing::TestWithParam<ext> {};

TEST_P(SinCosArguments, GiveTheBitsAndFaultsOfSinAndCos) {
  const ext x = GetParam();
  display::faults::clear();
  // Results are compared as bits because == would fail on the NaNs that infinite arguments give,
  // and would take -0 for +0.
  const Bits80 s = display::bits_of(display::sin(x));
  const Bits80 c = display::bits_of(display::cos(x));
  // No clear stands between sin and cos, so this is the union of their faults, which one sincos
  // call has to match.
  const display::faults::Flags separate = display::faults::raised();
  display::faults::clear();
  const display::SinCos both = display::sincos(x);
  const display::faults::Flags together = display::faults::raised();
  display::faults::clear();
  EXPECT_EQ(display::bits_of(both.sin), s) << display::to_double(x);
  EXPECT_EQ(display::bits_of(both.cos), c) << display::to_double(x);
  EXPECT_EQ(together, separate);
}

// Tiny and huge, near multiples of pi/2 (where the reduction cancels), zeros
// and infinities (invalid for both).
INSTANTIATE_TEST_SUITE_P(Table, SinCosArguments,
                         testing::Values(ext(0.0), -ext(0.0), from_bits(0, 1), from_bits(0x8001, 0x8000000000000000u),
                                         from_bits(0x3000, 0x8000000000000001u), ext(1e-10), ext(0.5), ext(0.7853981),
                                         half_pi, -half_pi, half_pi * 2, half_pi * 3, half_pi * 4, half_pi * 1e6,
                                         ext(1e22), ext(0x1p64), ext(-1e300), from_bits(0x7000, 0xFFFFFFFFFFFFFFFFu),
                                         from_bits(0x7FFE, ~0ull), ext(INFINITY), -ext(INFINITY)));

// The bound is exclusive, and the sign bit alone rules a value out: -0 is refused although it
// equals +0.
TEST(PositiveBelowPowerOfTwo, TakesOnlyPlusZeroAndPositiveNumbersBelow) {
  struct Case {
    ext x;
    int n;
    bool below;
  };
  // Each bound is tried from both sides where it matters: for n = 6, the all-ones significand with
  // exponent 5 passes and 64 itself does not. In the 2^63 row, 0x403D - 0x3FFF = 62 is likewise
  // the last binade below.
  const Case cases[] = {
      {ext(0.0), 6, true},
      {-ext(0.0), 6, false},
      {from_bits(0, 1), 0, true},           // the smallest denormal
      {from_bits(0x4004, ~0ull), 6, true},  // the largest below 64
      {ext(64), 6, false},
      {ext(100), 6, false},
      {ext(0.5), 0, true},
      {ext(1), 0, false},
      {ext(-1), 6, false},
      {from_bits(0x403D, ~0ull), 63, true},  // just below 2^63
      {ext(INFINITY), 63, false},
      {ext(NAN), 63, false},
  };
  for (const Case& c : cases) {
    // The message prints the bit pattern in hex, which tells apart values such as the two zeros,
    // then returns to decimal for n.
    EXPECT_EQ(display::positive_below_power_of_two(c.x, c.n), c.below)
        << std::hex << display::bits_of(c.x).sign_exponent << ":" << display::bits_of(c.x).significand << " below 2^"
        << std::dec << c.n;
  }
  // The x87's comparison with the NaN raised invalid: no flag is left to the tests after this one.
  display::faults::clear();
}

}  // namespace
