// Number printing, the picture format and read_number's parse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/core/number_text.h"

namespace {

struct DoubleCase {
  double value;
  const char* text;
};

class PrintDouble : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(PrintDouble, Prints) { EXPECT_EQ(display::number_text(GetParam().value), GetParam().text); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Forms, PrintDouble,
    ::testing::Values(
        DoubleCase{0.0, " 0 "},
        DoubleCase{-0.0, " 0 "},
        DoubleCase{0.5, " .5 "},                    // no zero before the point
        DoubleCase{-0.75, "-.75 "},                 // the explorer's default centre
        DoubleCase{100.0, " 100 "},                 // digits and k zeros
        DoubleCase{123.25, " 123.25 "},
        DoubleCase{1e14, " 100000000000000 "},      // n + k = 15 digits still whole
        DoubleCase{1e15, " 1E+15 "},                // n + k = 16: exponent form
        DoubleCase{1e-15, " .000000000000001 "},    // -k = 15: still fixed
        DoubleCase{1.5e-16, " 1.5E-16 "},           // -k = 17: exponent form
        DoubleCase{-0.6999999992549419, "-.699999999254942 "},  // 15 digits, rounded
        DoubleCase{1.0 / 3.0, " .333333333333333 "}));
// clang-format on

struct FloatCase {
  float value;
  const char* text;
};

class PrintSingle : public ::testing::TestWithParam<FloatCase> {};

TEST_P(PrintSingle, Prints) { EXPECT_EQ(display::number_text(GetParam().value), GetParam().text); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Forms, PrintSingle,
    ::testing::Values(
        FloatCase{0.0f, " 0 "},
        FloatCase{50.0f, " 50 "},
        FloatCase{999.0f, " 999 "},
        FloatCase{1000000.0f, " 1000000 "},
        FloatCase{12345678.0f, " 1.234568E+7 "},  // 8 digits do not fit in 7
        FloatCase{10000000.0f, " 1E+7 "},
        FloatCase{1.6f, " 1.6 "},                 // 1.60000002 to 7 digits
        FloatCase{0.1f, " .1 "},
        FloatCase{-2.5e-8f, "-2.5E-8 "},
        FloatCase{0.0000001f, " .0000001 "}));
// clang-format on

struct PictureCase {
  double value;
  const char* text;
};

class PrintFormatted : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PrintFormatted, ExponentPicture) {
  EXPECT_EQ(display::formatted_text("##.###^^^^", GetParam().value), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, PrintFormatted,
    ::testing::Values(
        PictureCase{1234.5, " 1.235E+03"},                  // half rounds away from zero
        PictureCase{1.60000002384185791015625, " 1.600E+00"},  // the explorer's default D
        PictureCase{-0.05000000074505806, "-5.000E-02"},
        PictureCase{9.9996, " 1.000E+01"},                  // rounding carries into the exponent
        PictureCase{0.0, " 0.000E+00"},
        PictureCase{1e-100, " 1.000E-100"}));
// clang-format on

struct ParseCase {
  const char* line;
  double value;
};

class ParseNumber : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumber, Reads) {
  double value = -1;
  ASSERT_TRUE(display::parse_number(GetParam().line, value));
  EXPECT_EQ(value, GetParam().value) << GetParam().line;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseNumber,
    ::testing::Values(
        ParseCase{"", 0}, ParseCase{"   ", 0}, ParseCase{"abc", 0},
        ParseCase{"inf", 0}, ParseCase{"nan", 0}, ParseCase{"0x10", 0},  // no other notations
        ParseCase{"-.75", -0.75}, ParseCase{"  +3", 3}, ParseCase{"3x", 3},
        ParseCase{"1D3", 1000}, ParseCase{"1e3", 1000}, ParseCase{"2.5E-1", 0.25},
        ParseCase{"1E", 1}, ParseCase{"1E+", 1}, ParseCase{"1.5.5", 1.5},
        ParseCase{"- 5", 0}, ParseCase{".", 0}, ParseCase{"-", 0},
        ParseCase{"0.1", 0.1},  // correctly rounded to the nearest double
        ParseCase{"2.0000001", 2.0000001},
        ParseCase{"1e-400", 0}));
// clang-format on

TEST(ParseNumber, OverflowIsReported) {
  double value = 0;
  EXPECT_FALSE(display::parse_number("1e309", value));
  EXPECT_FALSE(display::parse_number("-1D400", value));
  EXPECT_TRUE(display::parse_number("1.7976931348623157e308", value));
  EXPECT_EQ(value, std::numeric_limits<double>::max());
}

}  // namespace
