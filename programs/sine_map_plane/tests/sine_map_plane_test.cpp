// The parameter picture of the sine map (z -> pi sin(z) + c), run whole and
// stopped by a key.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "programs/sine_map_plane/sine_map_plane.h"
#include "tests/program_run.h"

namespace {

using testing_support::Area;
using testing_support::not_black;
using testing_support::StatedRun;

class SineMapPlane : public ::testing::TestWithParam<StatedRun> {};

TEST_P(SineMapPlane, DrawsTheStatedPixels) { testing_support::expect_stated_run(sine_map_plane::run, GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, SineMapPlane, ::testing::Values(
    // Parameter (I, J) lands at columns 320 +- I and rows 239 -+ J; 241
    // columns of 181 points (M = floor(H N / W) = 180), one poll each. The
    // script is empty, so the run ends at the final wait for a key. Every
    // colour index is 1 to 8, whose colours are never black.
    StatedRun{"whole", "", 241 * 181, 1,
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
    StatedRun{"key_ends_the_run", "@5 x", 5, 0,
              {{"J = 3 is drawn", 320, 236, not_black},
               {"J = 3, mirrored", 320, 242, not_black},
               {"J = 4 is not", 320, 235, 0},
               {"J = 4, mirrored", 320, 243, 0}},
              std::nullopt}),
    testing_support::run_name);
// clang-format on

}  // namespace
