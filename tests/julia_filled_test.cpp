// The filled Julia set viewer: the prompt, the typed choice, stated pixels
// of the views, the final wait, and a key ending the drawing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "programs/julia_filled/julia_filled.h"
#include "tests/program_run.h"

namespace {

using testing_support::run_headless;
using testing_support::text_row;
using testing_support::typed;

TEST(JuliaFilled, AsksForTheChoiceWithThePromptAsItStands) {
  // The script ends inside the typed line, so the prompt and "5" stay.
  const auto outcome = run_headless(julia_filled::run, "\"5\"");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(text_row(outcome, 1), "maak een keuze met een getal uit 1,2,...,8");
  EXPECT_EQ(text_row(outcome, 2), "getal = 5");
}

struct Answer {
  const char* typed;
  int view;  // the view drawn; 0: none; -1: a run-time error
};

void PrintTo(const Answer& a, std::ostream* os) { *os << '"' << a.typed << '"'; }

class JuliaFilledChoice : public ::testing::TestWithParam<Answer> {};

// The choice is the typed number rounded to single precision, compared
// exactly with 1 to 8; a number beyond the single range overflows there.
const Answer answers[] = {
    {"3x", 3},                                     // reading stops at the x
    {"", 0},                                       // no digits read as 0
    {"0", 0},         {"9", 0}, {"2.0000001", 2},  // rounds to the single 2
    {"2.0000002", 0},                              // rounds to 2.00000024
    {"8.0000001", 8},                              // rounds to the single 8
    {"1e39", -1},
};

TEST_P(JuliaFilledChoice, SelectsTheViewOfEqualNumberOnly) {
  const Answer& a = GetParam();
  // The key at the second poll ends the drawing after the first point.
  const auto outcome = run_headless(julia_filled::run, typed(a.typed) + " @2 x");
  if (a.view < 0) {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.error, "run-time error: overflow");
    EXPECT_EQ(outcome.polls, 0);
  } else if (a.view == 0) {
    EXPECT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(outcome.polls, 0);
    EXPECT_EQ(testing_support::count_colour(outcome, 0), display::screen_width * display::screen_height);
    EXPECT_EQ(text_row(outcome, 1), "") << "the prompt is cleared";
    EXPECT_EQ(outcome.waits, 1) << "the prompt: no final wait when nothing is drawn";
  } else {
    EXPECT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(outcome.polls, 2);
    if (a.view == 8) {
      // c_im = 0.04: the first point is column 0, row -160, z = -1.3i,
      // which goes to -1.39 + 0.04i and escapes: nothing drawn.
      EXPECT_EQ(testing_support::count_colour(outcome, 0), display::screen_width * display::screen_height);
    } else {
      // Real c: the first point is the centre. For c = -1 its orbit runs
      // 0, -1, 0, ...; for c = -0.75 it stays within [-0.75, 0]: drawn.
      EXPECT_EQ(outcome.pixel(320, 239), 15);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TypedAnswers, JuliaFilledChoice, ::testing::ValuesIn(answers),
                         [](const auto& info) { return testing_support::answer_name(info.param.typed); });

TEST(JuliaFilled, View4StaysWithinItsAreaInOneColourAndWaitsAtTheEnd) {
  const auto outcome = run_headless(julia_filled::run, typed("4"));
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  // M = floor(1.29999995 x 120 / 1) = 155: rows 0 to 155 in each of the
  // columns 0 to 120, one poll per point.
  EXPECT_EQ(outcome.polls, 121 * 156);
  // Drawn pixels only within columns 320 -+ 120 and rows 239 -+ 155, and
  // only in the drawing colour.
  for (int row = 0; row < display::screen_height; ++row)
    for (int column = 0; column < display::screen_width; ++column) {
      const int p = outcome.pixel(column, row);
      if (p == 0) continue;
      ASSERT_EQ(p, 15) << "column " << column << ", row " << row;
      ASSERT_TRUE(column >= 200 && column <= 440 && row >= 84 && row <= 394) << "column " << column << ", row " << row;
    }
  EXPECT_EQ(outcome.pixel(320, 239), 15) << "z = 0 tends to the fixed point 1/2";
  EXPECT_EQ(outcome.waits, 2) << "the prompt and the final wait";
}

TEST(JuliaFilled, View1RightEdgeOfTheCentreRowEscapes) {
  const auto outcome = run_headless(julia_filled::run, typed("1"));
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, 241 * 107) << "the whole view was drawn";
  // Column index 240, z = 1.8, escapes at step 6: columns 560 and 80 stay black.
  EXPECT_EQ(outcome.pixel(560, 239), 0);
  EXPECT_EQ(outcome.pixel(80, 239), 0);
}

TEST(JuliaFilled, KeyEndsTheDrawingBeforeTheNextPointWithoutWaiting) {
  // View 2, column 0: the key at the fifth poll leaves rows 0 to 3 drawn.
  // z = iy goes to -1 - y^2 and then close to 0: these points and the next
  // stay near the cycle 0, -1 and would all be drawn.
  const auto outcome = run_headless(julia_filled::run, typed("2") + " @5 x");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, 5);
  EXPECT_EQ(outcome.pixel(320, 236), 15);
  EXPECT_EQ(outcome.pixel(320, 242), 15);
  EXPECT_EQ(outcome.pixel(320, 235), 0) << "row 4 is not drawn";
  EXPECT_EQ(outcome.pixel(320, 243), 0);
  EXPECT_EQ(outcome.waits, 1) << "the prompt: no final wait";
}

}  // namespace
