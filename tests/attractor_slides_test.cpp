#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// How often the drawn steps (101 to 50000) of a picture's orbit visit each
// pixel: world (u, v) is pixel column u + 320, row 239 - v.
std::vector<int> visits_of(const Picture& picture) {
  std::vector<int> visits(display::screen_width * display::screen_height, 0);
  Orbit orbit(picture);
  for (int n = 0; n <= 50000; ++n) {
    orbit.step();
    const display::ext u = static_cast<display::ext>(orbit.x) * picture.scale;
    const display::ext v = static_cast<display::ext>(orbit.y) * picture.scale;
    const display::ext column = display::nearest_of(u + 320);
    const display::ext row = display::nearest_of(239 - v);
    if (n > 100 && column >= 0 && column < 640 && row >= 0 && row < 480)
      ++visits[display::to_int16(row) * display::screen_width + display::to_int16(column)];
  }
  return visits;
}

class AttractorPicture : public testing::TestWithParam<int> {};

// Each picture runs whole from a clear screen, and a pixel visited v times
// shows 2, 10, 14, 15, 2, 10, ... by (v - 1) mod 4: the fifth visit gives 2
// again.
TEST_P(AttractorPicture, RunsWholeAndShowsEachPixelByItsNumberOfVisits) {
  const int k = GetParam();
  const auto outcome = run_headless(attractor_slides::run, keys_for_pictures(k));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.polls, k * steps_per_picture);
  EXPECT_EQ(text_row(outcome, 1), k < 7 ? "druk op een toets voor vervolg" : "einde programma");
  // A wait at each prompt reached: after picture 7 the program ends without
  // a prompt or a wait, so the whole show waits 6 times.
  EXPECT_EQ(outcome.waits, std::min(k, 6));

  const std::vector<int> visits = visits_of(show[k - 1]);
  const int cycle[4] = {2, 10, 14, 15};
  long wrong = 0, drawn = 0, five_times = 0;
  for (int row = 0; row < display::screen_height; ++row) {
    for (int column = 0; column < display::screen_width; ++column) {
      if (under_text(column, row)) continue;
      const int v = visits[row * display::screen_width + column];
      const int expected = v == 0 ? 0 : cycle[(v - 1) % 4];
      const int shown = outcome.pixel(column, row);
      if (shown != expected && ++wrong <= 5)
        ADD_FAILURE() << "picture " << k << ": pixel (" << column << ", " << row << ") visited " << v << " times shows "
                      << shown << ", expected " << expected;
      drawn += v > 0;
      five_times += v == 5;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(drawn, 0);
  EXPECT_GT(five_times, 0) << "some pixel should be visited exactly five times";
}

INSTANTIATE_TEST_SUITE_P(Show, AttractorPicture, testing::Range(1, 8),
                         [](const auto& info) { return "Picture" + std::to_string(info.param); });

TEST(AttractorSlides, FirstThreePointsOfPictureOneAreNotDrawn) {
  // Steps 0 to 2 would land on these pixels; the replay finds no drawn step
  // (101 to 50000) on them either, so they are black in the whole picture.
  const auto outcome = run_headless(attractor_slides::run, keys_for_pictures(1));
  const std::vector<int> visits = visits_of(show[0]);
  for (const auto& [column, row] : {std::pair{337, 302}, {279, 188}, {435, 195}}) {
    EXPECT_EQ(visits[row * display::screen_width + column], 0);
    EXPECT_EQ(outcome.pixel(column, row), 0) << column << ", " << row;
  }
}

}  // namespace
