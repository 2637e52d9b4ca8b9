// The extended type's bit pattern and back: the value a pattern stands for,
// and every pattern, those the functions never make among them (NaN
// payloads, denormals, the x87's pseudo-denormals and unnormals), coming
// back with the same bits.
#include <cmath>

#include <gtest/gtest.h>

#include "display/numbers/ext.h"

namespace {

using display::Bits80;
using display::ext;

struct ValueCase {
  Bits80 bits;
  double value;  // exact in a double
};

TEST(ExtBits, StandForTheirValue) {
  // The values by the format: 1 is 2^0 with the integer bit alone, the sign
  // the top bit of the upper 16, 2^-1074 (a double's smallest denormal) the
  // exponent field 16383 - 1074.
  const ValueCase cases[] = {
      {{0x8000000000000000u, 0x3fff}, 1.0},
      {{0x8000000000000000u, 0xbfff}, -1.0},
      {{0xa000000000000000u, 0xc000}, -2.5},
      {{0xc000000000000000u, 0x3ffe}, 0.75},
      {{0x8000000000000000u, 0x3fff - 1074}, 0x1p-1074},
      {{0xfffffffffffff800u, 0x3fff + 62}, 0x1.fffffffffffffp62},  // 53 ones
      {{0, 0}, 0.0},
      {{0x8000000000000000u, 0x7fff}, INFINITY},
      {{0x8000000000000000u, 0xffff}, -INFINITY},
  };
  for (const ValueCase& c : cases) {
    const ext x = display::ext_from_bits(c.bits);
    EXPECT_TRUE(x == ext(c.value)) << c.value;
    EXPECT_EQ(display::bits_of(ext(c.value)), c.bits) << c.value;
  }
  // -0 is equal to +0: its bits tell them apart.
  EXPECT_EQ(display::bits_of(-ext(0.0)), (Bits80{0, 0x8000}));
}

TEST(ExtBits, ComeBackAsTheyWere) {
  const Bits80 patterns[] = {
      {1, 0},                         // the smallest denormal
      {0x7fffffffffffffffu, 0x8000},  // the largest negative denormal
      {0x8000000000000000u, 0},       // a pseudo-denormal
      {0x4000000000000000u, 0x3fff},  // an unnormal
      {0xc000000000000000u, 0xffff},  // the default NaN
      {0xc000000000001234u, 0x7fff},  // a quiet NaN's payload
      {0x8000000000000001u, 0x7fff},  // a signalling NaN
      {0xffffffffffffffffu, 0x7ffe},  // the largest finite value
      {0x8000000000000000u, 0x0001},  // the smallest normal
      {0x0123456789abcdefu, 0x5a5a},  // no integer bit
      {0xfedcba9876543210u, 0xa5a5},
  };
  for (const Bits80& b : patterns) {
    EXPECT_EQ(display::bits_of(display::ext_from_bits(b)), b) << std::hex << b.sign_exponent << ":" << b.significand;
  }
}

}  // namespace
