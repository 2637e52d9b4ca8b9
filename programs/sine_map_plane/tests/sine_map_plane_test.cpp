// The two parameter pictures, of the sine map (z -> pi sin(z) + c) and of
// the rational map (z -> c (z^2 + 1/z^2)), run whole and stopped by a key.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "programs/rational_map_plane/rational_map_plane.h"
#include "programs/sine_map_plane/sine_map_plane.h"
#include "tests/program_run.h"

namespace {

using testing_support::Area;
using testing_support::not_black;
using testing_support::run_headless;
using testing_support::StatedPixel;

struct PlaneRun {
  const char* name;
  display::Program program;
  std::string keys;
  long polls;
  int waits;
  std::vector<StatedPixel> pixels;
  // Where every point is drawn in a colour that is never black, all else
  // clear; unset when the run ends early.
  std::optional<Area> picture;
};
void PrintTo(const PlaneRun& r, std::ostream* os) { *os << r.name; }

class ParameterPlane : public ::testing::TestWithParam<PlaneRun> {};

TEST_P(ParameterPlane, DrawsTheStatedPixels) {
  const PlaneRun& r = GetParam();
  const auto outcome = run_headless(r.program, r.keys);
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, r.polls);
  EXPECT_EQ(outcome.waits, r.waits);
  testing_support::expect_stated_pixels(outcome, r.pixels);
  if (r.picture) {
    EXPECT_TRUE(testing_support::fills_exactly(outcome, *r.picture));
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, ParameterPlane, ::testing::Values(
    // Sine map: parameter (I, J) lands at columns 320 +- I and rows 239 -+ J;
    // 241 columns of 181 points (M = floor(H N / W) = 180), one poll each. The
    // script is empty, so the run ends at the final wait for a key. Every
    // colour index is 1 to 8, whose colours are never black.
    PlaneRun{"sine_whole", sine_map_plane::run, "", 241 * 181, 1,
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
    PlaneRun{"sine_key_ends_the_run", sine_map_plane::run, "@5 x", 5, 0,
             {{"J = 3 is drawn", 320, 236, not_black},
              {"J = 3, mirrored", 320, 242, not_black},
              {"J = 4 is not", 320, 235, 0},
              {"J = 4, mirrored", 320, 243, 0}},
             std::nullopt},
    // Rational map: c = (0.004 I) + (0.004 J) i lands at columns 320 +- I and
    // rows 239 -+ J; 201 columns of 201 points (B = floor(H A / W) = 200). Every
    // colour number is 1 to 14.
    PlaneRun{"rational_whole", rational_map_plane::run, "", 201 * 201, 1,
             {{"c = 0: z becomes 0 and stays, colour 9", 320, 239, 9},
              {"c = 0.8: s runs 1, 2.56, 5.57, 21.17, 288.1, escape at n = 5, colour 6", 520, 239, 6},
              {"c = 0.8, mirrored to the left", 120, 239, 6},
              {"c = 0.8 + 0.8i: s runs 1, 5.12, 31.04, 1231, escape at n = 4, colour 5", 520, 39, 5},
              {"c = 0.8 + 0.8i, mirrored", 520, 439, 5},
              {"c = 0.8 + 0.8i, mirrored", 120, 39, 5},
              {"c = 0.8 + 0.8i, mirrored", 120, 439, 5},
              {"c = 0.4 settles near |z| = 0.85 and never escapes: colour 9", 420, 239, 9},
              {"c = 0.4, mirrored", 220, 239, 9}},
             Area{120, 520, 39, 439}},
    // Each point is drawn before the poll: the key at the third poll leaves
    // I = 0, J = 0 to 2 drawn.
    PlaneRun{"rational_key_ends_the_run", rational_map_plane::run, "@3 x", 3, 0,
             {{"J = 2 is drawn", 320, 237, not_black},
              {"J = 2, mirrored", 320, 241, not_black},
              {"J = 3 is not", 320, 236, 0},
              {"J = 3, mirrored", 320, 242, 0}},
             std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
