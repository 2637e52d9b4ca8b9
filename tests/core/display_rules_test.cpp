// The arithmetic rules and the generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "display/console.h"
#include "display/host/session.h"
#include "display/numbers/faults.h"
#include "display/screen.h"
#include "tests/program_run.h"

namespace {

using display::ext;

TEST(Random, SeedElevenGivesTheKnownStart) {
  display::seed_random(11);
  // 11.0f is the bit pattern 0x41300000; its 20 low zero bits leave only
  // 0x413 * (134775813 mod 2^12 = 0x405) = 0x10605F for the low 32 bits of the
  // product: the state becomes 0x05F00001, and (state >> 1) / 2^31 = 760 / 2^15
  // = 0.023193359375. (The Life grid's start pattern rests on these two.)
  EXPECT_EQ(display::next_random(), 0.023193359375);
  EXPECT_NEAR(display::next_random(), 0.8973, 5e-5);
}

TEST(Random, ValuesStayBelowOne) {
  display::seed_random(-1.0f);
  for (int i = 0; i < 10000; ++i) {
    const double r = display::next_random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

struct Int16Case {
  ext value;
  int expected;
};

class ToInt16 : public ::testing::TestWithParam<Int16Case> {};

TEST_P(ToInt16, RoundsToNearestEven) { EXPECT_EQ(display::to_int16(GetParam().value), GetParam().expected); }
// A float or a double is handed over as it is: its 16-bit integer is that
// of the same value as an ext.
TEST_P(ToInt16, FloatsAndDoublesRoundAsTheirExtendedValues) {
  const float f = static_cast<float>(GetParam().value);
  const double d = static_cast<double>(GetParam().value);
  EXPECT_EQ(display::to_int16(f), display::to_int16(ext{f}));
  EXPECT_EQ(display::to_int16(d), display::to_int16(ext{d}));
}

INSTANTIATE_TEST_SUITE_P(Values, ToInt16,
                         ::testing::Values(Int16Case{0.5, 0}, Int16Case{1.5, 2}, Int16Case{2.5, 2}, Int16Case{-0.5, 0},
                                           Int16Case{-1.5, -2}, Int16Case{2.4999, 2}, Int16Case{32767.49, 32767},
                                           Int16Case{-32768.5, -32768}));

// Faults are reported by the running program: exit status 1 and the message.
struct FaultCase {
  const char* name;
  display::Program program;
  const char* message;
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, StopTheProgram) {
  const auto outcome = testing_support::run_headless(GetParam().program, "");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error.rfind(GetParam().message, 0), 0u) << outcome.error;
}

volatile double zero = 0;
volatile double big = 1e300;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, Faults,
    ::testing::Values(
        FaultCase{"int16_high", [] { display::to_int16(32767.5); }, "run-time error: overflow"},
        FaultCase{"int16_low", [] { display::to_int16(-32769); }, "run-time error: overflow"},
        FaultCase{"mod_by_zero", [] { display::mod_of(3, 0); }, "run-time error: division by zero"},
        FaultCase{"division", [] { volatile double q = display::to_double(1 / static_cast<ext>(zero)); (void)q; display::clear_screen(); },
                  "run-time error: division by zero"},
        FaultCase{"log_of_negative",
                  [] { volatile ext l = display::ln(-1 - zero); (void)l; display::poll_key(); },
                  "run-time error: invalid operation"},
        // The product fits the extended range; its store into a double does not.
        FaultCase{"double_overflow",
                  [] { volatile double d = display::to_double(static_cast<ext>(big) * big); (void)d; display::plot_point(0, 0, 1); },
                  "run-time error: overflow"},
        // A fault left in the flags when the program returns is still reported.
        FaultCase{"at_the_end", [] { volatile float f = display::to_float(big); (void)f; },
                  "run-time error: overflow"},
        FaultCase{"empty_window", [] { display::set_world_window(1, 0, 1, 5); }, "run-time error: invalid operation"},
        FaultCase{"flat_viewport", [] { display::set_viewport(10, 10, 20, 10, 15); }, "run-time error: invalid operation"},
        FaultCase{"negative_viewport", [] { display::set_viewport(-1, 0, 20, 10, 15); }, "run-time error: invalid operation"},
        FaultCase{"off_screen_viewport", [] { display::set_viewport(0, 0, 640, 10, 15); }, "run-time error: invalid operation"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A fault is seen by the first display call after it, whether the x87's
// arithmetic raised it, a rounding store did, or one of the display's own
// functions (faults::raise): nothing after that call runs. The floats'
// cases are those the compiler would narrow to SSE instructions, whose
// flags no display call reads.
struct SeenCase {
  const char* name;
  void (*arithmetic)();
  const char* message;
};

class SeenAtTheNextCall : public ::testing::TestWithParam<SeenCase> {};

bool after_the_call = false;

TEST_P(SeenAtTheNextCall, StopsTheProgramThere) {
  after_the_call = false;
  const auto arithmetic = GetParam().arithmetic;
  const auto outcome = testing_support::run_headless(
      [arithmetic] {
        arithmetic();
        display::plot_point(0, 0, 1);
        after_the_call = true;
        display::plot_point(1, 1, 1);
      },
      "");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error, std::string("run-time error: ") + GetParam().message);
  EXPECT_FALSE(after_the_call);
}

volatile float large_float = 1e30f;
volatile float largest_float = 3e38f;
volatile float small_float = 1e-30f;
volatile float zero_float = 0;

template <class Value>
void keep(Value v) {
  volatile Value kept = v;
  (void)kept;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, SeenAtTheNextCall,
    ::testing::Values(
        SeenCase{"float_product", [] { keep(display::to_float(ext{large_float} * large_float)); }, "overflow"},
        SeenCase{"float_sum", [] { keep(display::to_float(ext{largest_float} + largest_float)); }, "overflow"},
        SeenCase{"float_difference", [] { keep(display::to_float(ext{largest_float} - -largest_float)); }, "overflow"},
        SeenCase{"float_quotient", [] { keep(display::to_float(ext{large_float} / small_float)); }, "overflow"},
        SeenCase{"float_by_zero", [] { keep(display::to_float(ext{large_float} / zero_float)); }, "division by zero"},
        SeenCase{"double_to_float", [] { keep(display::to_float(ext{big})); }, "overflow"},
        SeenCase{"raised_overflow", [] { display::faults::raise(display::faults::overflow); }, "overflow"},
        SeenCase{"raised_division", [] { display::faults::raise(display::faults::divide_by_zero); }, "division by zero"},
        SeenCase{"raised_invalid", [] { display::faults::raise(display::faults::invalid); }, "invalid operation"},
        SeenCase{"log_of_zero", [] { keep(display::ln(ext{zero})); }, "division by zero"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A fault raised in SSE's status register, which no drawing call reads, is
// still reported where the display waits: a key wait, the end of the run.
TEST(Faults, OfSseAreSeenAtAWaitAndAtTheEnd) {
  if (display::ext_in_software) GTEST_SKIP() << "the software type's flags are its own; SSE's are not read";
  static volatile float zero_by_zero = 0;
  after_the_call = false;
  const auto at_wait = testing_support::run_headless(
      [] {
        keep(zero_by_zero / zero_by_zero);
        display::wait_keys(1);
        after_the_call = true;
      },
      "A");
  EXPECT_EQ(at_wait.status, 1);
  EXPECT_EQ(at_wait.error, "run-time error: invalid operation");
  EXPECT_FALSE(after_the_call);
  const auto at_end = testing_support::run_headless([] { keep(zero_by_zero / zero_by_zero); }, "");
  EXPECT_EQ(at_end.status, 1);
  EXPECT_EQ(at_end.error, "run-time error: invalid operation");
}

// Floats, doubles and integers are handed over as they are: the remainder
// is that of the same values as ext.
TEST(Rules, PlainOperandsOfModGiveTheExtendedRemainder) {
  for (const float a : {-7.5f, 39.0f, 0.1f, 1e30f, -0.0f})
    for (const int b : {8, -3, 14}) EXPECT_EQ(display::mod_of(a, b), display::mod_of(ext{a}, display::to_ext(b)));
  for (const double a : {-7.5, 0.1, 1e300})
    for (const double b : {0.3, -2.0, 1e-300}) EXPECT_EQ(display::mod_of(a, b), display::mod_of(ext{a}, ext{b}));
}

TEST(Rules, ModKeepsTheSignOfTheDividend) {
  EXPECT_EQ(display::mod_of(-1, 15), -1);
  EXPECT_EQ(display::mod_of(7.5, 2), 1.5);  // operands are not made integral
  EXPECT_EQ(display::mod_of(-7.5, 2), -1.5);
  EXPECT_EQ(display::floor_of(-0.5), -1);
}

#if !DISPLAY_SOFTWARE_EXT
// floor_of, trunc_of and nearest_of against the C library's floor, trunc
// and nearbyint (round to nearest, ties to even), bit for bit, sign of zero
// included: halves, values next to an integer, the edge of 2^63 where the
// display's own rounding hands over, and values that are not finite.
TEST(Rules, RoundingToIntegersIsTheLibrarys) {
  const ext big = 0x1p63L, below_big = std::nextafter(big, ext{0});
  const ext values[] = {0.0L,
                        0.25L,
                        0.5L,
                        0.75L,
                        1.0L,
                        1.5L,
                        2.5L,
                        3.5L,
                        1e-4000L,
                        0x1p-16445L,
                        std::nextafter(ext{1}, ext{0}),
                        std::nextafter(ext{1}, ext{2}),
                        1234567.5L,
                        0x1p62L + 0.5L,
                        below_big,
                        below_big - 0.5L,
                        big,
                        big + 2,
                        0x1p64L,
                        1e4000L,
                        std::numeric_limits<ext>::infinity(),
                        std::numeric_limits<ext>::quiet_NaN()};
  const auto bits = [](ext v) {
    unsigned char b[10];
    std::memcpy(b, &v, 10);
    return std::string(reinterpret_cast<const char*>(b), 10);
  };
  for (const ext magnitude : values)
    for (const ext v : {magnitude, -magnitude}) {
      SCOPED_TRACE(static_cast<double>(v));
      EXPECT_EQ(bits(display::floor_of(v)), bits(std::floor(v)));
      EXPECT_EQ(bits(display::trunc_of(v)), bits(std::trunc(v)));
      EXPECT_EQ(bits(display::nearest_of(v)), bits(std::nearbyint(v)));
    }
}
#endif

}  // namespace
