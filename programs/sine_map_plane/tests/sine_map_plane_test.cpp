// The parameter picture of the sine map (z -> pi sin(z) + c), run whole and
// stopped by a key.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "programs/sine_map_plane/sine_map_plane.h"
#include "tests/program_run.h"

namespace {

using testing_support::Area;
using testing_support::not_black;
using testing_support::run_headless;
using testing_support::StatedPixel;

struct PlaneRun {
  const char* name;
  std::string keys;
  long polls;
  int waits;
  std::vector<StatedPixel> pixels;
  // Where every point is drawn in a colour that is never black, all else
  // clear; unset when the run ends early.
  std::optional<Area> picture;
};
void PrintTo(const PlaneRun& r, std::ostream* os) { *os << r.name; }

class SineMapPlane : public ::testing::TestWithParam<PlaneRun> {};

TEST_P(SineMapPlane, DrawsTheStatedPixels) {
  const PlaneRun& r = GetParam();
  const auto outcome = run_headless(sine_map_plane::run, r.keys);
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, r.polls);
  EXPECT_EQ(outcome.waits, r.waits);
  testing_support::expect_stated_pixels(outcome, r.pixels);
  if (r.picture) {
    EXPECT_TRUE(testing_support::fills_exactly(outcome, *r.picture));
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, SineMapPlane, ::testing::Values(
    // Parameter (I, J) lands at columns 320 +- I and rows 239 -+ J; 241
    // columns of 181 points (M = floor(H N / W) = 180), one poll each. The
    // script is empty, so the run ends at the final wait for a key. Every
    // colour index is 1 to 8, whose colours are never black.
    PlaneRun{"whole", "", 241 * 181, 1,
             {{"c = 0 settles at step 3: T[3] = 2", 320, 239, 2},
              {"I = 0, J = 1: escape seen at step 8, index 1, T[1] = 1", 320, 238, 1},
              {"I = 0, J = 1, mirrored below the real axis", 320, 240, 1},
              {"I = 0, J = 170: escape seen at step 3, index 4, T[4] = 10", 320, 69, 10},
              {"I = 0, J = 170, mirrored", 320, 409, 10},
              {"I = 113, J = 0 settles at step 4: colour 2", 433, 239, 2},
              {"I = 113, J = 0, mirrored to the left", 207, 239, 2}},
             Area{80, 560, 59, 419}},
    // The key comes at the fifth poll, made before the point I = 0, J = 4: no
    // final wait.
    PlaneRun{"key_ends_the_run", "@5 x", 5, 0,
             {{"J = 3 is drawn", 320, 236, not_black},
              {"J = 3, mirrored", 320, 242, not_black},
              {"J = 4 is not", 320, 235, 0},
              {"J = 4, mirrored", 320, 243, 0}},
             std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
