// The parameter picture of the rational map (z -> c (z^2 + 1/z^2)), run whole
// and stopped by a key.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "programs/rational_map_plane/rational_map_plane.h"
#include "tests/program_run.h"

namespace {

using testing_support::Area;
using testing_support::not_black;
using testing_support::StatedRun;

class RationalMapPlane : public ::testing::TestWithParam<StatedRun> {};

TEST_P(RationalMapPlane, DrawsTheStatedPixels) {
  testing_support::expect_stated_run(rational_map_plane::run, GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, RationalMapPlane, ::testing::Values(
    // c = (0.004 I) + (0.004 J) i lands at columns 320 +- I and rows 239 -+ J;
    // 201 columns of 201 points (B = floor(H A / W) = 200). Every colour number
    // is 1 to 14.
    StatedRun{"whole", "", 201 * 201, 1,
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
    StatedRun{"key_ends_the_run", "@3 x", 3, 0,
              {{"J = 2 is drawn", 320, 237, not_black},
               {"J = 2, mirrored", 320, 241, not_black},
               {"J = 3 is not", 320, 236, 0},
               {"J = 3, mirrored", 320, 242, 0}},
              std::nullopt}),
    testing_support::run_name);
// clang-format on

}  // namespace
