// The Julia set viewer in colour bands (six views): the prompt, the typed
// choice, stated pixels of the views, the final wait, and a key ending the
// drawing.
#include <gtest/gtest.h>

#include <string>

#include "programs/julia_bands/julia_bands.h"
#include "tests/program_run.h"

namespace {

using testing_support::Area;
using testing_support::not_black;
using testing_support::run_headless;
using testing_support::StatedRun;
using testing_support::text_row;
using testing_support::typed;

TEST(JuliaBands, AsksForTheChoiceWithThePromptAsItStands) {
  // The script ends inside the typed line, so the prompt and "5" stay.
  const auto outcome = run_headless(julia_bands::run, "\"5\"");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(text_row(outcome, 1), "maak een keuze met een getal uit 1,2,...,6");
  EXPECT_EQ(text_row(outcome, 2), "keuze = 5");
}

// The choice is the typed number rounded to single precision, compared
// exactly with 1 to 6; a number beyond the single range overflows there.
class JuliaBandsChoiceOfNoView : public ::testing::TestWithParam<const char*> {};

TEST_P(JuliaBandsChoiceOfNoView, ClearsTheScreenAndEnds) {
  const auto outcome = run_headless(julia_bands::run, typed(GetParam()) + " @2 x");
  EXPECT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, 0);
  EXPECT_EQ(testing_support::count_colour(outcome, 0), display::screen_width * display::screen_height);
  EXPECT_EQ(text_row(outcome, 1), "") << "the prompt is cleared";
  EXPECT_EQ(outcome.waits, 1) << "the prompt: no final wait when nothing is drawn";
}

INSTANTIATE_TEST_SUITE_P(TypedAnswers, JuliaBandsChoiceOfNoView,
                         ::testing::Values("",  // no digits read as 0
                                           "0", "7",
                                           "2.0000002"),  // rounds to 2.00000024
                         [](const auto& info) { return testing_support::answer_name(info.param); });

TEST(JuliaBands, ChoiceBeyondTheSingleRangeOverflows) {
  const auto outcome = run_headless(julia_bands::run, typed("1e39") + " @2 x");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error, "run-time error: overflow");
  EXPECT_EQ(outcome.polls, 0);
}

class JuliaBandsRun : public ::testing::TestWithParam<StatedRun> {};

TEST_P(JuliaBandsRun, DrawsTheStatedPixels) { testing_support::expect_stated_run(julia_bands::run, GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Views, JuliaBandsRun, ::testing::Values(
    // The first column of a view is its column index N: view 3 (N = 200,
    // M = 124) draws rows -124 to 124 of it, view 2 (N = 240, real c, M = 160)
    // rows 0 to 160 mirrored. The key comes at the poll after that column.
    StatedRun{"3x_is_view_3", typed("3x") + " @250 x", 250, -1,  // reading stops at the x
        {{"the outermost point of the centre column, |z| = h = 1 (z = i goes to about -1.75 + 0.11i), escapes",
          320, 239 - 124, not_black},
         {"no row lies beyond it", 320, 239 - 125, 0}}},
    StatedRun{"2_0000001_is_view_2", typed("2.0000001") + " @162 x", 162, -1,  // rounds to the single 2
        {{"the outermost point of the centre column, z = 1.2i, goes to -2.19 and escapes", 320, 239 - 160, not_black},
         {"no row lies beyond it", 320, 239 - 161, 0}}},
    StatedRun{"view_2_whole", typed("2"), 241 * 161, 1,  // the prompt: no final wait
        {{"z = 1.8 has squared moduli 3.24, 6.2, 29.7, 838.3, 701,506 before the steps: the test succeeds at "
          "step 5, index 6, colour 12", 560, 239, 12},
         {"z = 1.8, mirrored", 80, 239, 12},
         {"z = 0 swings about -0.5 without coming to rest in 50 steps: index 0", 320, 239, 0}}},
    StatedRun{"view_6_centre", typed("6") + " @162 x", 162, -1,
        {{"rows -160 to 160 in each column, the centre the 161st point: squared step length about 0.0000936 at "
          "step 7, index (7 mod 8) + 1 = 8, colour 14", 320, 239, 14}}},
    StatedRun{"view_3_whole", typed("3"), -1, -1,
        {{"the top row (M = floor(1 x 200 / 1.60000002) = 124) holds an escaping point", 320, 115, not_black},
         {"and the bottom row", 320, 363, not_black},
         {"column index 200 on the centre row escapes at step 5: floor(5 / 5) = 1, index 2, colour 9", 520, 239, 9},
         {"and at (-200, 0)", 120, 239, 9}}},
    StatedRun{"key_ends_the_drawing", typed("6") + " @10 x", 10, -1,
        {{"view 6 starts at column 0, row -160 (z = -1.5i): the key at the tenth poll leaves rows -160 to -152 "
          "drawn; |z| >= 1.425 and |c| < 0.32 escape: row -152", 320, 391, not_black},
         {"row -152 mirrored through the origin", 320, 87, not_black},
         {"row -151 is not drawn", 320, 390, 0},
         {"nor its mirror", 320, 88, 0}}}),
    testing_support::run_name);
// clang-format on

TEST(JuliaBands, View3DrawsWithinItsArea) {
  const auto outcome = run_headless(julia_bands::run, typed("3"));
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  // M = 124 rows on each side of row 239, N = 200 columns on each side of column 320.
  EXPECT_TRUE(testing_support::drawn_only_within(outcome, Area{120, 520, 115, 363}));
}

}  // namespace
