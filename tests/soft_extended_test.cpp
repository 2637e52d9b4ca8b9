// The software extended type: worked values everywhere, and on x86-64 the
// x87 itself as the oracle for every operation, values and flags.
#include <gtest/gtest.h>

#include "display/numbers/soft_extended.h"

#if defined(__x86_64__)
#include "tests/oracle/x87_oracle.h"
#endif

namespace {

using display::Bits80;
using display::SoftExtended;
namespace flags = display::x87_flags;

unsigned flags_after(const auto& operation) {
  display::soft::flags = 0;
  operation();
  const unsigned raised = display::soft::flags;
  display::soft::flags = 0;
  return raised;
}

TEST(SoftExtended, RoundsToNearestEvenAtSixtyFourBits) {
  // 1/3 = 0.010101...: 64 bits 0xaaaa...aa, then 1010... (above half): up.
  EXPECT_EQ((SoftExtended(1) / 3).bits(), (Bits80{0xaaaaaaaaaaaaaaabull, 0x3ffd}));
  // sqrt 2 = 1.6a09e667f3bcc908b2fb1366...; 64 bits, then 0101...: down.
  EXPECT_EQ(display::soft::sqrt_of(SoftExtended(2)).bits(), (Bits80{0xb504f333f9de6484ull, 0x3fff}));
  // 1 + 2^-64 lies halfway between 1 and 1 + 2^-63: to even, 1.
  EXPECT_EQ((SoftExtended(1) + display::soft::scale(SoftExtended(1), -64)).bits(), (Bits80{1ull << 63, 0x3fff}));
  // 0.1 as a double is exact in the wider format; stored back it is the same double.
  EXPECT_EQ(static_cast<double>(SoftExtended(0.1)), 0.1);
  // The double product 0.1 * 0.1 rounded to 64 bits, then to 53: the same
  // double as the product rounded once here.
  EXPECT_EQ(static_cast<double>(SoftExtended(0.1) * 0.1), 0.010000000000000002);
}

TEST(SoftExtended, FaultsRaiseTheirStickyFlags) {
  const SoftExtended largest = SoftExtended::from_bits({~0ull, 0x7ffe});
  EXPECT_EQ(flags_after([] { (void)(SoftExtended(1) / 0); }), flags::divide_by_zero);
  EXPECT_EQ(flags_after([] { (void)(SoftExtended(0) / 0); }), flags::invalid);
  EXPECT_EQ(flags_after([] { (void)display::soft::sqrt_of(SoftExtended(-1)); }), flags::invalid);
  EXPECT_EQ(flags_after([&] { (void)(largest * 2); }) & flags::overflow, flags::overflow);
  // 1e300 * 1e300 fits the extended range; its store into a double or a
  // float overflows, as the x87's store does.
  EXPECT_EQ(flags_after([] { (void)(SoftExtended(1e300) * 1e300); }), 0u);
  EXPECT_EQ(flags_after([] { (void)static_cast<double>(SoftExtended(1e300) * 1e300); }) & flags::overflow,
            flags::overflow);
  EXPECT_EQ(flags_after([] { (void)static_cast<float>(SoftExtended(1e39)); }) & flags::overflow, flags::overflow);
  // A comparison with a NaN: < is invalid, == is not.
  const SoftExtended nan = SoftExtended(0) / 0;
  EXPECT_EQ(flags_after([&] { (void)(nan < 1); }), flags::invalid);
  EXPECT_EQ(flags_after([&] { (void)(nan == 1); }), 0u);
  // The default NaN is the x87's negative "indefinite".
  EXPECT_EQ(nan.bits(), (Bits80{0xc000000000000000ull, 0xffff}));
}

#if defined(__x86_64__)

using x87_oracle::Op;

TEST(X87Oracle, EveryOperationOnEveryPairOfTheEdgeTable) {
  const x87_oracle::Report report = x87_oracle::edge_run();
  EXPECT_GT(report.operands, 30000);
  EXPECT_EQ(report.mismatches, 0) << report.first;
}

class X87OracleRandom : public testing::TestWithParam<Op> {};

// A short run; tools/x87_oracle runs millions per operation.
TEST_P(X87OracleRandom, RandomOperandsGiveTheSameBitsAndFlags) {
  const x87_oracle::Report report = x87_oracle::random_run(12345, 100000, GetParam());
  EXPECT_EQ(report.mismatches, 0) << report.first;
}

INSTANTIATE_TEST_SUITE_P(Operations, X87OracleRandom, testing::ValuesIn(x87_oracle::all_ops),
                         [](const auto& info) { return std::string(x87_oracle::name(info.param)); });

#endif

}  // namespace
