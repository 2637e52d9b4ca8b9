// The two Julia set viewers, in colour bands (six views) and filled (eight):
// the prompt, the typed choice, stated pixels of the views, the final wait,
// and a key ending the drawing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "programs/julia_bands/julia_bands.h"
#include "programs/julia_filled/julia_filled.h"
#include "tests/program_run.h"

namespace {

using testing_support::Area;
using testing_support::not_black;
using testing_support::run_headless;
using testing_support::StatedPixel;
using testing_support::text_row;
using testing_support::typed;

struct Viewer {
  const char* name;
  display::Program program;
  const char* prompt;
  const char* echo;  // row 2 after typing "5"
};
const Viewer bands{"bands", julia_bands::run, "maak een keuze met een getal uit 1,2,...,6", "keuze = 5"};
const Viewer filled{"filled", julia_filled::run, "maak een keuze met een getal uit 1,2,...,8", "getal = 5"};

class JuliaPrompt : public ::testing::TestWithParam<const Viewer*> {};

TEST_P(JuliaPrompt, AsksForTheChoiceWithThePromptAsItStands) {
  // The script ends inside the typed line, so the prompt and "5" stay.
  const auto outcome = run_headless(GetParam()->program, "\"5\"");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(text_row(outcome, 1), GetParam()->prompt);
  EXPECT_EQ(text_row(outcome, 2), GetParam()->echo);
}

INSTANTIATE_TEST_SUITE_P(Viewers, JuliaPrompt, ::testing::Values(&bands, &filled),
                         [](const auto& info) { return std::string(info.param->name); });

// The choice is the typed number rounded to single precision, compared
// exactly with 1 to 6 (bands) or 1 to 8 (filled); a number beyond the single
// range overflows there.
struct Answer {
  const Viewer* viewer;
  const char* typed;
};
void PrintTo(const Answer& a, std::ostream* os) { *os << a.viewer->name << " \"" << a.typed << '"'; }
std::string answer_name(const testing::TestParamInfo<Answer>& info) {
  return std::string(info.param.viewer->name) + "_" + testing_support::answer_name(info.param.typed);
}

class JuliaChoiceOfNoView : public ::testing::TestWithParam<Answer> {};

TEST_P(JuliaChoiceOfNoView, ClearsTheScreenAndEnds) {
  const auto outcome = run_headless(GetParam().viewer->program, typed(GetParam().typed) + " @2 x");
  EXPECT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, 0);
  EXPECT_EQ(testing_support::count_colour(outcome, 0), display::screen_width * display::screen_height);
  EXPECT_EQ(text_row(outcome, 1), "") << "the prompt is cleared";
  EXPECT_EQ(outcome.waits, 1) << "the prompt: no final wait when nothing is drawn";
}

INSTANTIATE_TEST_SUITE_P(TypedAnswers, JuliaChoiceOfNoView,
                         ::testing::Values(Answer{&bands, ""},  // no digits read as 0
                                           Answer{&bands, "0"}, Answer{&bands, "7"},
                                           Answer{&bands, "2.0000002"},  // rounds to 2.00000024
                                           Answer{&filled, ""}, Answer{&filled, "0"}, Answer{&filled, "9"},
                                           Answer{&filled, "2.0000002"}),
                         answer_name);

class JuliaChoiceBeyondTheSingleRange : public ::testing::TestWithParam<const Viewer*> {};

TEST_P(JuliaChoiceBeyondTheSingleRange, Overflows) {
  const auto outcome = run_headless(GetParam()->program, typed("1e39") + " @2 x");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error, "run-time error: overflow");
  EXPECT_EQ(outcome.polls, 0);
}

INSTANTIATE_TEST_SUITE_P(Viewers, JuliaChoiceBeyondTheSingleRange, ::testing::Values(&bands, &filled),
                         [](const auto& info) { return std::string(info.param->name); });

// A run with its stated pixels: polls and waits where they are stated too.
struct ViewRun {
  const char* name;
  const Viewer* viewer;
  std::string keys;
  long polls = -1;  // -1: not stated
  int waits = -1;
  std::vector<StatedPixel> pixels;
  bool blank = false;  // nothing drawn at all
};
void PrintTo(const ViewRun& r, std::ostream* os) { *os << r.name; }

class JuliaRun : public ::testing::TestWithParam<ViewRun> {};

TEST_P(JuliaRun, DrawsTheStatedPixels) {
  const ViewRun& r = GetParam();
  const auto outcome = run_headless(r.viewer->program, r.keys);
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  if (r.polls >= 0) {
    EXPECT_EQ(outcome.polls, r.polls);
  }
  if (r.waits >= 0) {
    EXPECT_EQ(outcome.waits, r.waits);
  }
  testing_support::expect_stated_pixels(outcome, r.pixels);
  if (r.blank) {
    EXPECT_EQ(testing_support::count_colour(outcome, 0), display::screen_width * display::screen_height);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Views, JuliaRun, ::testing::Values(
    // Bands: the first column of a view is its column index N: view 3 (N = 200,
    // M = 124) draws rows -124 to 124 of it, view 2 (N = 240, real c, M = 160)
    // rows 0 to 160 mirrored. The key comes at the poll after that column.
    ViewRun{"bands_3x_is_view_3", &bands, typed("3x") + " @250 x", 250, -1,  // reading stops at the x
        {{"the outermost point of the centre column, |z| = h = 1 (z = i goes to about -1.75 + 0.11i), escapes",
          320, 239 - 124, not_black},
         {"no row lies beyond it", 320, 239 - 125, 0}}},
    ViewRun{"bands_2_0000001_is_view_2", &bands, typed("2.0000001") + " @162 x", 162, -1,  // rounds to the single 2
        {{"the outermost point of the centre column, z = 1.2i, goes to -2.19 and escapes", 320, 239 - 160, not_black},
         {"no row lies beyond it", 320, 239 - 161, 0}}},
    ViewRun{"bands_view_2_whole", &bands, typed("2"), 241 * 161, 1,  // the prompt: no final wait
        {{"z = 1.8 has squared moduli 3.24, 6.2, 29.7, 838.3, 701,506 before the steps: the test succeeds at "
          "step 5, index 6, colour 12", 560, 239, 12},
         {"z = 1.8, mirrored", 80, 239, 12},
         {"z = 0 swings about -0.5 without coming to rest in 50 steps: index 0", 320, 239, 0}}},
    ViewRun{"bands_view_6_centre", &bands, typed("6") + " @162 x", 162, -1,
        {{"rows -160 to 160 in each column, the centre the 161st point: squared step length about 0.0000936 at "
          "step 7, index (7 mod 8) + 1 = 8, colour 14", 320, 239, 14}}},
    ViewRun{"bands_view_3_whole", &bands, typed("3"), -1, -1,
        {{"the top row (M = floor(1 x 200 / 1.60000002) = 124) holds an escaping point", 320, 115, not_black},
         {"and the bottom row", 320, 363, not_black},
         {"column index 200 on the centre row escapes at step 5: floor(5 / 5) = 1, index 2, colour 9", 520, 239, 9},
         {"and at (-200, 0)", 120, 239, 9}}},
    ViewRun{"bands_key_ends_the_drawing", &bands, typed("6") + " @10 x", 10, -1,
        {{"view 6 starts at column 0, row -160 (z = -1.5i): the key at the tenth poll leaves rows -160 to -152 "
          "drawn; |z| >= 1.425 and |c| < 0.32 escape: row -152", 320, 391, not_black},
         {"row -152 mirrored through the origin", 320, 87, not_black},
         {"row -151 is not drawn", 320, 390, 0},
         {"nor its mirror", 320, 88, 0}}},
    // Filled: the key at the second poll ends the drawing after the first point.
    ViewRun{"filled_3x_is_view_3", &filled, typed("3x") + " @2 x", 2, -1,
        {{"real c: the first point is the centre; for c = -0.75 its orbit stays within [-0.75, 0]: drawn",
          320, 239, 15}}},
    ViewRun{"filled_2_0000001_is_view_2", &filled, typed("2.0000001") + " @2 x", 2, -1,
        {{"real c: the first point is the centre; for c = -1 its orbit runs 0, -1, 0, ...: drawn", 320, 239, 15}}},
    ViewRun{"filled_8_0000001_is_view_8", &filled, typed("8.0000001") + " @2 x", 2, -1, {},  // rounds to the single 8
        // c_im = 0.04: the first point is column 0, row -160, z = -1.3i, which
        // goes to -1.39 + 0.04i and escapes: nothing drawn.
        true},
    ViewRun{"filled_view_4_whole", &filled, typed("4"),
        121 * 156, 2,  // M = floor(1.29999995 x 120 / 1) = 155: rows 0 to 155 of columns 0 to 120; the final wait
        {{"z = 0 tends to the fixed point 1/2", 320, 239, 15}}},
    ViewRun{"filled_view_1_whole", &filled, typed("1"), 241 * 107, -1,
        {{"column index 240, z = 1.8, escapes at step 6: black", 560, 239, 0},
         {"and mirrored", 80, 239, 0}}},
    ViewRun{"filled_key_ends_the_drawing", &filled, typed("2") + " @5 x", 5, 1,  // the prompt: no final wait
        {{"view 2, column 0: the key at the fifth poll leaves rows 0 to 3 drawn; z = iy goes to -1 - y^2 and then "
          "close to 0, near the cycle 0, -1: row 3", 320, 236, 15},
         {"row -3", 320, 242, 15},
         {"row 4 is not drawn", 320, 235, 0},
         {"nor row -4", 320, 243, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Whole views whose pixels all lie in a stated rectangle.
struct Bounds {
  const char* name;
  const Viewer* viewer;
  const char* view;
  Area area;
  int only;  // the one colour drawn, or -1 for any
};
void PrintTo(const Bounds& b, std::ostream* os) { *os << b.name; }

class JuliaBounds : public ::testing::TestWithParam<Bounds> {};

TEST_P(JuliaBounds, DrawsWithinItsArea) {
  const Bounds& b = GetParam();
  const auto outcome = run_headless(b.viewer->program, typed(b.view));
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_TRUE(testing_support::drawn_only_within(outcome, b.area, b.only));
}

INSTANTIATE_TEST_SUITE_P(Views, JuliaBounds,
                         ::testing::Values(
                             // M = 124 rows on each side of row 239, N = 200 columns on each side of column 320.
                             Bounds{"bands_view_3", &bands, "3", {120, 520, 115, 363}, -1},
                             // M = 155 rows and N = 120 columns on each side, in the drawing colour only.
                             Bounds{"filled_view_4", &filled, "4", {200, 440, 84, 394}, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
