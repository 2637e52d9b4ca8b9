// The rational map parameter picture, run whole and stopped by a key.
#include <gtest/gtest.h>

#include "programs/rational_map_plane/rational_map_plane.h"
#include "tests/program_run.h"

namespace {

using testing_support::fills_exactly;
using testing_support::run_headless;
using testing_support::StatedPixel;

// c = (0.004 I) + (0.004 J) i lands at columns 320 +- I and rows 239 -+ J.
const StatedPixel stated_pixels[] = {
    {"c = 0: z becomes 0 and stays, colour 9", 320, 239, 9},
    {"c = 0.8: s runs 1, 2.56, 5.57, 21.17, 288.1, escape at n = 5, colour 6", 520, 239, 6},
    {"c = 0.8, mirrored to the left", 120, 239, 6},
    {"c = 0.8 + 0.8i: s runs 1, 5.12, 31.04, 1231, escape at n = 4, colour 5", 520, 39, 5},
    {"c = 0.8 + 0.8i, mirrored", 520, 439, 5},
    {"c = 0.8 + 0.8i, mirrored", 120, 39, 5},
    {"c = 0.8 + 0.8i, mirrored", 120, 439, 5},
    {"c = 0.4 settles near |z| = 0.85 and never escapes: colour 9", 420, 239, 9},
    {"c = 0.4, mirrored", 220, 239, 9},
};

TEST(RationalMapPlane, WholeRunDrawsTheStatedColoursInsideThePictureAndWaits) {
  // The script is empty, so the run ends at the final wait for a key.
  const auto outcome = run_headless(rational_map_plane::run, "");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  for (const auto& p : stated_pixels) EXPECT_EQ(outcome.pixel(p.column, p.row), p.colour) << p.why;

  // 201 columns of 201 points (B = floor(H A / W) = 200), one poll each.
  EXPECT_EQ(outcome.polls, 201 * 201);
  // Every colour number is 1 to 14: the picture fills columns 120 to 520
  // and rows 39 to 439, the rest stays clear.
  ASSERT_TRUE(fills_exactly(outcome, {.first_column = 120, .last_column = 520, .first_row = 39, .last_row = 439}));
  EXPECT_EQ(outcome.waits, 1) << "the final wait";
}

TEST(RationalMapPlane, KeyEndsTheRunAfterThePointJustDrawn) {
  // Each point is drawn before the poll: the key at the third poll leaves
  // I = 0, J = 0 to 2 drawn.
  const auto outcome = run_headless(rational_map_plane::run, "@3 x");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, 3);
  EXPECT_NE(outcome.pixel(320, 237), 0) << "J = 2 is drawn";
  EXPECT_NE(outcome.pixel(320, 241), 0) << "J = 2, mirrored";
  EXPECT_EQ(outcome.pixel(320, 236), 0) << "J = 3 is not";
  EXPECT_EQ(outcome.pixel(320, 242), 0);
  EXPECT_EQ(outcome.waits, 0) << "no final wait";
}

}  // namespace
