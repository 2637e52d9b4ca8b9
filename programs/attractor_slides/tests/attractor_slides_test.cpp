#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "display/console.h"
#include "programs/attractor_slides/attractor_slides.h"
#include "tests/program_run.h"

namespace {

using attractor_slides::Orbit;
using attractor_slides::Picture;
using testing_support::run_headless;
using testing_support::text_row;

// The seven pictures in show order: a, b, scale and the start x0 (y0 = 0).
constexpr Picture show[7] = {{-0.48f, 0.93f, 20, 4}, {0.31f, 1, 5, 12}, {0.32f, 1, 16, -5}, {-0.4f, 0.99f, 20, 4},
                             {-0.4f, 1, 14, 4},      {-0.4f, 1, 8, 20}, {-0.2f, 1, 14, 10}};
constexpr long steps_per_picture = 50001;  // steps 0 to 50000, one poll each

// The prompt and the closing line are printed over the top left cells of text
// row 1: pixel rows 0 to 15 of the first 30 columns of cells at most.
bool under_text(int column, int row) { return row < 16 && column < 30 * 8; }

long drawn_pixels(const display::Pixels& pixels) {
  long n = 0;
  for (int row = 0; row < display::screen_height; ++row)
    for (int column = 0; column < display::screen_width; ++column)
      n += !under_text(column, row) && pixels[row * display::screen_width + column] != 0;
  return n;
}

TEST(AttractorSlides, PictureOneStartsWithTheStatedPoints) {
  Orbit orbit(show[0]);
  // Picture 1 starts at (4, 0) with w = F(4) = -0.48 * 4 + 2.96 * 16 / 17 = 0.8658825 (c = 2 - 2a = 2.96).
  EXPECT_NEAR(orbit.c, 2.96f, 1e-7);
  EXPECT_NEAR(orbit.w, 0.8658825, 6e-8);
  // The points of steps 0 to 2, given to seven decimals.
  const double expected[3][2] = {{0.8658825, -3.1472914}, {-2.0742726, 2.5315526}, {5.7517791, 2.1865718}};
  for (const auto& [x, y] : expected) {
    orbit.step();
    EXPECT_NEAR(orbit.x, x, 6e-8);
    EXPECT_NEAR(orbit.y, y, 6e-8);
  }
}

TEST(AttractorSlides, EachVisitStepsThePixelColourOn) {
  // Black becomes green, then light green, yellow, white, and on the fifth
  // visit green again: the table entries 1, 3, 11 and 15.
  const std::pair<int, int> steps[] = {{0, 2}, {2, 10}, {10, 14}, {14, 15}, {15, 2}, {-1, 0}};
  for (const auto& [present, next] : steps) EXPECT_EQ(attractor_slides::next_colour(present), next) << present;
}

TEST(AttractorSlides, SettlingStepsDrawNothing) {
  // A key at poll 101 ends picture 1 right after step 100: nothing drawn.
  // The script then runs out at the prompt.
  const auto settled = run_headless(attractor_slides::run, "@101 x");
  EXPECT_EQ(settled.status, 0);
  EXPECT_EQ(settled.polls, 101);
  EXPECT_EQ(drawn_pixels(settled.pixels), 0);
  // One step more draws the point of step 101 on a black pixel: green.
  const auto one_more = run_headless(attractor_slides::run, "@102 x");
  EXPECT_EQ(drawn_pixels(one_more.pixels), 1);
  EXPECT_EQ(testing_support::count_colour(one_more, 2), 1);
}

TEST(AttractorSlides, KeyEndsThePictureAndTheNextKeyAnswersThePrompt) {
  // "a" ends picture 1 after step 999 and is used up; "b" answers the prompt;
  // picture 2 then runs whole and the program ends at the second prompt.
  const auto outcome = run_headless(attractor_slides::run, "@1000 a b");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.polls, 1000 + steps_per_picture);
  EXPECT_EQ(text_row(outcome, 1), "druk op een toets voor vervolg");
}

// Keys held back from the polls (their gate is never reached): every picture
// runs to step 50000, and each prompt takes one key. With k - 1 keys the
// program ends at the prompt after picture k (after picture 7: at its end).
std::string keys_for_pictures(int k) {
  std::string keys = "@1000000";
  for (int i = 1; i < k; ++i) keys += " a";
  return keys;
}

// The stated pixels and colour counts of the complete pictures come from
// evaluating the recurrence exactly as defined (every quantity a single, each
// formula in extended precision from its singles, rounded when stored; world
// (u, v) = (x scale, y scale) at pixel column u + 320, row 239 - v, rounded to
// nearest, ties to even), once and apart from the program: that evaluation
// gives the three start points the definition states for picture 1, and
// counts how often the drawn steps 101 to 50000 visit each pixel. A pixel
// visited v times shows 2, 10, 14, 15, 2, ... by (v - 1) mod 4; no step of any
// picture leaves the screen.
struct ShownPicture {
  int k;
  // Pixels of each colour outside the text of row 1 (the top 16 pixel rows
  // of the first 30 cells): 2, 10, 14 and 15.
  long green, light_green, yellow, white;
  std::vector<testing_support::StatedPixel> pixels;
};
void PrintTo(const ShownPicture& p, std::ostream* os) { *os << "picture " << p.k; }

class AttractorPicture : public testing::TestWithParam<ShownPicture> {};

TEST_P(AttractorPicture, RunsWholeAndShowsTheStatedPixels) {
  const ShownPicture& p = GetParam();
  const auto outcome = run_headless(attractor_slides::run, keys_for_pictures(p.k));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.polls, p.k * steps_per_picture);
  EXPECT_EQ(text_row(outcome, 1), p.k < 7 ? "druk op een toets voor vervolg" : "einde programma");
  // A wait at each prompt reached: after picture 7 the program ends without
  // a prompt or a wait, so the whole show waits 6 times.
  EXPECT_EQ(outcome.waits, std::min(p.k, 6));
  testing_support::expect_stated_pixels(outcome, p.pixels);

  std::map<int, long> colours;
  for (int row = 0; row < display::screen_height; ++row)
    for (int column = 0; column < display::screen_width; ++column)
      if (!under_text(column, row)) ++colours[outcome.pixel(column, row)];
  colours.erase(0);
  const std::map<int, long> expected = {{2, p.green}, {10, p.light_green}, {14, p.yellow}, {15, p.white}};
  EXPECT_EQ(colours, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Show, AttractorPicture, testing::Values(
    ShownPicture{1, 7690, 4650, 2434, 1297,
                 {{"step 101, visited 5 times", 178, 187, 2},
                  {"visited 5 times: the fifth visit gives 2 again", 512, 123, 2},
                  {"visited 4 times", 493, 123, 15},
                  {"visited 3 times", 494, 124, 14},
                  {"visited twice", 495, 122, 10},
                  {"step 0, (0.8658825, -3.1472914), is not drawn, nor is the pixel visited later", 337, 302, 0},
                  {"step 1, (-2.0742726, 2.5315526), likewise", 279, 188, 0},
                  {"step 2, (5.7517791, 2.1865718), likewise", 435, 195, 0}}},
    ShownPicture{2, 9998, 7361, 3776, 2171,
                 {{"step 101, visited once", 300, 270, 2},
                  {"visited 5 times", 355, 99, 2},
                  {"visited 4 times", 365, 98, 15},
                  {"visited 3 times", 354, 90, 14},
                  {"visited twice", 359, 88, 10}}},
    ShownPicture{3, 27393, 7824, 1753, 304,
                 {{"step 101, visited twice", 354, 347, 10},
                  {"visited 5 times", 330, 155, 2},
                  {"visited 4 times", 364, 76, 15},
                  {"visited 3 times", 401, 54, 14},
                  {"visited twice", 365, 54, 10}}},
    ShownPicture{4, 17918, 9309, 3148, 748,
                 {{"step 101, visited 3 times", 329, 299, 14},
                  {"visited 5 times", 366, 92, 2},
                  {"visited 4 times", 369, 84, 15},
                  {"visited 3 times", 371, 86, 14},
                  {"visited twice", 366, 82, 10}}},
    ShownPicture{5, 31498, 7242, 1162, 102,
                 {{"step 101, visited twice", 281, 188, 10},
                  {"visited 5 times", 226, 160, 2},
                  {"visited 4 times", 348, 82, 15},
                  {"visited 3 times", 409, 33, 14},
                  {"visited twice", 407, 18, 10}}},
    ShownPicture{6, 29538, 7735, 1308, 196,
                 {{"step 101, visited once", 440, 375, 2},
                  {"visited 5 times", 386, 60, 2},
                  {"visited 4 times", 300, 62, 15},
                  {"visited 3 times", 341, 15, 14},
                  {"visited twice", 350, 13, 10}}},
    ShownPicture{7, 30158, 6310, 1214, 459,
                 {{"step 101, visited twice", 252, 85, 10},
                  {"visited 5 times", 359, 35, 2},
                  {"visited 4 times", 361, 35, 15},
                  {"visited 3 times", 361, 36, 14},
                  {"visited twice", 352, 36, 10}}}),
    [](const auto& info) { return "Picture" + std::to_string(info.param.k); });
// clang-format on

}  // namespace
