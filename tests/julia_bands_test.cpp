// The coloured Julia set viewer: the prompt, the typed choice, stated
// pixels of the views, and a key ending the drawing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "programs/julia_bands/julia_bands.h"
#include "tests/program_run.h"

namespace {

using testing_support::run_headless;
using testing_support::text_row;
using testing_support::typed;

TEST(JuliaBands, AsksForTheChoiceWithThePromptAsItStands) {
  // The script ends inside the typed line, so the prompt and "5" stay.
  const auto outcome = run_headless(julia_bands::run, "\"5\"");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(text_row(outcome, 1), "maak een keuze met een getal uit 1,2,...,6");
  EXPECT_EQ(text_row(outcome, 2), "keuze = 5");
}

struct Answer {
  const char* typed;
  int view;  // the view drawn; 0: none; -1: a run-time error
};

void PrintTo(const Answer& a, std::ostream* os) { *os << '"' << a.typed << '"'; }

class JuliaBandsChoice : public ::testing::TestWithParam<Answer> {};

// The choice is the typed number rounded to single precision, compared
// exactly with 1 to 6; a number beyond the single range overflows there.
const Answer answers[] = {
    {"3x", 3},                                     // reading stops at the x
    {"", 0},                                       // no digits read as 0
    {"0", 0},         {"7", 0}, {"2.0000001", 2},  // rounds to the single 2
    {"2.0000002", 0},                              // rounds to 2.00000024
    {"1e39", -1},
};

TEST_P(JuliaBandsChoice, SelectsTheViewOfEqualNumberOnly) {
  const Answer& a = GetParam();
  // The first column of a view: view 2 (real c, M = 160) has rows 0 to 160,
  // view 3 (M = 124) rows -124 to 124. The key comes at the poll after it.
  const int first_column = a.view == 2 ? 161 : 249;
  const int top_row = a.view == 2 ? 239 - 160 : 239 - 124;
  const auto outcome = run_headless(julia_bands::run, typed(a.typed) + " @" + std::to_string(first_column + 1) + " x");
  if (a.view < 0) {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.error, "run-time error: overflow");
    EXPECT_EQ(outcome.polls, 0);
  } else if (a.view == 0) {
    EXPECT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(outcome.polls, 0);
    EXPECT_EQ(testing_support::count_colour(outcome, 0), display::screen_width * display::screen_height);
    EXPECT_EQ(text_row(outcome, 1), "") << "the prompt is cleared";
    EXPECT_EQ(outcome.waits, 1) << "the prompt: no final wait";
  } else {
    EXPECT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(outcome.polls, first_column + 1);
    // The outermost point of the centre column, |z| = h >= 1, escapes
    // (for view 2, z = 1.2i goes to -2.19; for view 3, z = i to about
    // -1.75 + 0.11i): a band colour, never black. No row lies beyond it.
    EXPECT_NE(outcome.pixel(320, top_row), 0);
    EXPECT_EQ(outcome.pixel(320, top_row - 1), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(TypedAnswers, JuliaBandsChoice, ::testing::ValuesIn(answers),
                         [](const auto& info) { return testing_support::answer_name(info.param.typed); });

TEST(JuliaBands, View2EscapeAtTheRightEdgeAndBlackCentreWithoutFinalWait) {
  const auto outcome = run_headless(julia_bands::run, typed("2"));
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  // z = 1.8 has squared moduli 3.24, 6.2, 29.7, 838.3, 701,506 before the
  // steps: the test succeeds at step 5, index 6, colour 12, at columns
  // 320 + 240 and 320 - 240.
  EXPECT_EQ(outcome.pixel(560, 239), 12);
  EXPECT_EQ(outcome.pixel(80, 239), 12);
  // z = 0 swings about -0.5 without coming to rest in 50 steps: index 0.
  EXPECT_EQ(outcome.pixel(320, 239), 0);
  EXPECT_EQ(outcome.polls, 241 * 161) << "the whole view was drawn";
  EXPECT_EQ(outcome.waits, 1) << "the prompt: no final wait";
}

TEST(JuliaBands, View6CentreComesToRestAtStep7) {
  // Rows -160 to 160 in each column: the centre is the 161st point; the
  // key at the next poll ends the run. Squared step length about 0.0000936
  // at step 7: index (7 mod 8) + 1 = 8, colour 14.
  const auto outcome = run_headless(julia_bands::run, typed("6") + " @162 x");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.pixel(320, 239), 14);
}

TEST(JuliaBands, View3DrawsRows115To363AndBandsOfFiveSteps) {
  const auto outcome = run_headless(julia_bands::run, typed("3"));
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  // M = floor(1 x 200 / 1.60000002) = 124 rows on each side of row 239, and
  // N = 200 columns on each side of column 320.
  for (int row = 0; row < display::screen_height; ++row)
    for (int column = 0; column < display::screen_width; ++column) {
      const bool inside = row >= 115 && row <= 363 && column >= 120 && column <= 520;
      if (!inside) {
        ASSERT_EQ(outcome.pixel(column, row), 0) << "column " << column << ", row " << row;
      }
    }
  // The top and bottom rows hold escaping points.
  EXPECT_NE(outcome.pixel(320, 115), 0);
  EXPECT_NE(outcome.pixel(320, 363), 0);
  // Column index 200 on the centre row escapes at step 5: floor(5 / 5) = 1,
  // index 2, colour 9, at (200, 0) and (-200, 0).
  EXPECT_EQ(outcome.pixel(520, 239), 9);
  EXPECT_EQ(outcome.pixel(120, 239), 9);
}

TEST(JuliaBands, KeyEndsTheDrawingBeforeTheNextPoint) {
  // View 6 starts at column 0, row -160 (z = -1.5i): the key at the tenth
  // poll leaves rows -160 to -152 drawn at rows 399 to 391 and, mirrored
  // through the origin, 79 to 87. Those points have |z| >= 1.425 and
  // |c| < 0.32, so they escape: band colours, never black.
  const auto outcome = run_headless(julia_bands::run, typed("6") + " @10 x");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, 10);
  EXPECT_NE(outcome.pixel(320, 391), 0);
  EXPECT_NE(outcome.pixel(320, 87), 0);
  EXPECT_EQ(outcome.pixel(320, 390), 0) << "row -151 is not drawn";
  EXPECT_EQ(outcome.pixel(320, 88), 0);
}

}  // namespace
