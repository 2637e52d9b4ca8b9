// display::sincos against display::sin and display::cos: the same bits and
// the same faults, from one argument reduction.
#include <cmath>

#include <gtest/gtest.h>

#include "display/console.h"
#include "display/faults.h"

namespace {

using display::Bits80;
using display::ext;

ext from_bits(int sign_exponent, std::uint64_t significand) {
  return display::ext_from_bits({significand, static_cast<std::uint16_t>(sign_exponent)});
}

const ext half_pi = from_bits(0x3FFF, 0xC90FDAA22168C235u);  // pi/2 rounded

class SinCosArguments : public testing::TestWithParam<ext> {};

TEST_P(SinCosArguments, GiveTheBitsAndFaultsOfSinAndCos) {
  const ext x = GetParam();
  display::faults::clear();
  const Bits80 s = display::bits_of(display::sin(x));
  const Bits80 c = display::bits_of(display::cos(x));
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
                         testing::Values(ext(0.0), -ext(0.0), from_bits(0, 1), from_bits(0x8001, 1u << 31),
                                         from_bits(0x3000, 0x8000000000000001u), ext(1e-10), ext(0.5), ext(0.7853981),
                                         half_pi, -half_pi, half_pi * 2, half_pi * 3, half_pi * 4, half_pi * 1e6,
                                         ext(1e22), ext(0x1p64), ext(-1e300), from_bits(0x7000, 0xFFFFFFFFFFFFFFFFu),
                                         from_bits(0x7FFE, ~0ull), ext(INFINITY), -ext(INFINITY)));

}  // namespace
