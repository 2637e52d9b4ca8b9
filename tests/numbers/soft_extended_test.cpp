// The software extended type: worked values everywhere, and on x86-64 the
// x87 itself as the oracle for every operation, values and flags.
#include <gtest/gtest.h>

#include "display/numbers/soft_extended.h"

#if defined(__x86_64__)
#include "tests/numbers/oracle/x87_oracle.h"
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

// A product or quotient by a power of two written in the code takes a path
// of its own, which the oracle's run-time operands never reach: it must give
// the bits and flags of the same operation on the same value at run time.
// (The compiler knows the constants only when it optimizes: in an unoptimized
// build both sides take the run-time path.)
SoftExtended at_run_time(SoftExtended x) {
  static volatile std::uint64_t significand;
  static volatile std::uint16_t sign_exponent;
  significand = x.bits().significand;
  sign_exponent = x.bits().sign_exponent;
  return SoftExtended::from_bits({significand, sign_exponent});
}

// Operands written in the code, as the compiler sees them once inlined.
SoftExtended infinity() { return SoftExtended::from_bits({1ull << 63, 0x7fff}); }
SoftExtended pseudo_denormal() { return SoftExtended::from_bits({1ull << 63, 0}); }

TEST(SoftExtended, PowersOfTwoInTheCodeGiveWhatTheSameValuesGiveAtRunTime) {
  const SoftExtended operands[] = {
      SoftExtended(0),
      -SoftExtended(0),
      SoftExtended::from_bits({1, 0}),                 // the smallest denormal
      SoftExtended::from_bits({~0ull >> 1, 0x8000}),   // the largest denormal, negative
      SoftExtended::from_bits({1ull << 63, 1}),        // the smallest normal
      SoftExtended::from_bits({(1ull << 63) | 1, 2}),  // halved and quartered: denormals
      SoftExtended(1),
      SoftExtended(-1.5),
      SoftExtended::from_bits({~0ull, 0x7ffd}),                  // doubled: the largest exponent
      SoftExtended::from_bits({~0ull, 0x7ffe}),                  // the largest finite: doubled overflows
      SoftExtended::from_bits({1ull << 63, 0x7fff}),             // infinity
      SoftExtended::from_bits({0xc000000000000001ull, 0xffff}),  // a quiet NaN
      SoftExtended::from_bits({0x8000000000000001ull, 0x7fff}),  // a signalling NaN
  };
  struct Case {
    const char* name;
    SoftExtended (*in_code)(SoftExtended);
    SoftExtended (*at_run_time)(SoftExtended);
  };
  const Case cases[] = {
      {"x * 2", [](SoftExtended a) { return a * 2; }, [](SoftExtended a) { return a * at_run_time(2); }},
      {"x * -2", [](SoftExtended a) { return a * -2; }, [](SoftExtended a) { return a * at_run_time(-2); }},
      {"x * 0.5", [](SoftExtended a) { return a * 0.5; }, [](SoftExtended a) { return a * at_run_time(0.5); }},
      {"x / 256", [](SoftExtended a) { return a / 256; }, [](SoftExtended a) { return a / at_run_time(256); }},
      {"x / 0.25", [](SoftExtended a) { return a / 0.25; }, [](SoftExtended a) { return a / at_run_time(0.25); }},
      {"x * inf", [](SoftExtended a) { return a * infinity(); },
       [](SoftExtended a) { return a * at_run_time(infinity()); }},
      {"x / inf", [](SoftExtended a) { return a / infinity(); },
       [](SoftExtended a) { return a / at_run_time(infinity()); }},
      {"x * pseudo-denormal", [](SoftExtended a) { return a * pseudo_denormal(); },
       [](SoftExtended a) { return a * at_run_time(pseudo_denormal()); }},
  };
  for (const Case& c : cases) {
    for (const SoftExtended a : operands) {
      Bits80 in_code, at_run;
      const unsigned in_code_flags = flags_after([&] { in_code = c.in_code(a).bits(); });
      const unsigned at_run_flags = flags_after([&] { at_run = c.at_run_time(a).bits(); });
      EXPECT_EQ(in_code, at_run) << c.name << " of " << std::hex << a.bits().sign_exponent << ":"
                                 << a.bits().significand;
      EXPECT_EQ(in_code_flags, at_run_flags)
          << c.name << " of " << std::hex << a.bits().sign_exponent << ":" << a.bits().significand;
    }
  }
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
