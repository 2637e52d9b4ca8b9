// The filled Julia set viewer (eight views): the prompt, the typed choice,
// stated pixels of the views, the final wait, and a key ending the drawing.
#include <gtest/gtest.h>

#include <string>

#include "programs/julia_filled/julia_filled.h"
#include "tests/program_run.h"

namespace {

using testing_support::Area;
using testing_support::run_headless;
using testing_support::StatedRun;
using testing_support::text_row;
using testing_support::typed;

TEST(JuliaFilled, AsksForTheChoiceWithThePromptAsItStands) {
  // The script ends inside the typed line, so the prompt and "5" stay.
  const auto outcome = run_headless(julia_filled::run, "\"5\"");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(text_row(outcome, 1), "maak een keuze met een getal uit 1,2,...,8");
  EXPECT_EQ(text_row(outcome, 2), "getal = 5");
}

// The choice is the typed number rounded to single precision, compared
// exactly with 1 to 8; a number beyond the single range overflows there.
class JuliaFilledChoiceOfNoView : public ::testing::TestWithParam<const char*> {};

TEST_P(JuliaFilledChoiceOfNoView, ClearsTheScreenAndEnds) {
  const auto outcome = run_headless(julia_filled::run, typed(GetParam()) + " @2 x");
  EXPECT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, 0);
  EXPECT_EQ(testing_support::count_colour(outcome, 0), display::screen_width * display::screen_height);
  EXPECT_EQ(text_row(outcome, 1), "") << "the prompt is cleared";
  EXPECT_EQ(outcome.waits, 1) << "the prompt: no final wait when nothing is drawn";
}

INSTANTIATE_TEST_SUITE_P(TypedAnswers, JuliaFilledChoiceOfNoView,
                         ::testing::Values("",  // no digits read as 0
                                           "0", "9",
                                           "2.0000002"),  // rounds to 2.00000024
                         [](const auto& info) { return testing_support::answer_name(info.param); });

TEST(JuliaFilled, ChoiceBeyondTheSingleRangeOverflows) {
  const auto outcome = run_headless(julia_filled::run, typed("1e39") + " @2 x");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error, "run-time error: overflow");
  EXPECT_EQ(outcome.polls, 0);
}

class JuliaFilledRun : public ::testing::TestWithParam<StatedRun> {};

TEST_P(JuliaFilledRun, DrawsTheStatedPixels) { testing_support::expect_stated_run(julia_filled::run, GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Views, JuliaFilledRun, ::testing::Values(
    // The key at the second poll ends the drawing after the first point.
    StatedRun{"3x_is_view_3", typed("3x") + " @2 x", 2, -1,
        {{"real c: the first point is the centre; for c = -0.75 its orbit stays within [-0.75, 0]: drawn",
          320, 239, 15}}},
    StatedRun{"2_0000001_is_view_2", typed("2.0000001") + " @2 x", 2, -1,
        {{"real c: the first point is the centre; for c = -1 its orbit runs 0, -1, 0, ...: drawn", 320, 239, 15}}},
    StatedRun{"8_0000001_is_view_8", typed("8.0000001") + " @2 x", 2, -1, {},  // rounds to the single 8
        // c_im = 0.04: the first point is column 0, row -160, z = -1.3i, which
        // goes to -1.39 + 0.04i and escapes: nothing drawn.
        testing_support::nothing_drawn},
    StatedRun{"view_4_whole", typed("4"),
        121 * 156, 2,  // M = floor(1.29999995 x 120 / 1) = 155: rows 0 to 155 of columns 0 to 120; the final wait
        {{"z = 0 tends to the fixed point 1/2", 320, 239, 15}}},
    StatedRun{"view_1_whole", typed("1"), 241 * 107, -1,
        {{"column index 240, z = 1.8, escapes at step 6: black", 560, 239, 0},
         {"and mirrored", 80, 239, 0}}},
    StatedRun{"key_ends_the_drawing", typed("2") + " @5 x", 5, 1,  // the prompt: no final wait
        {{"view 2, column 0: the key at the fifth poll leaves rows 0 to 3 drawn; z = iy goes to -1 - y^2 and then "
          "close to 0, near the cycle 0, -1: row 3", 320, 236, 15},
         {"row -3", 320, 242, 15},
         {"row 4 is not drawn", 320, 235, 0},
         {"nor row -4", 320, 243, 0}}}),
    testing_support::run_name);
// clang-format on

TEST(JuliaFilled, View4DrawsWithinItsArea) {
  const auto outcome = run_headless(julia_filled::run, typed("4"));
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  // M = 155 rows and N = 120 columns on each side, in the drawing colour only.
  EXPECT_TRUE(testing_support::drawn_only_within(outcome, Area{200, 440, 84, 394}, 15));
}

}  // namespace
