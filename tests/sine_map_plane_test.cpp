// The sine map parameter picture, run whole and stopped by a key.
#include <gtest/gtest.h>

#include "programs/sine_map_plane/sine_map_plane.h"
#include "tests/program_run.h"

namespace {

using testing_support::fills_exactly;
using testing_support::run_headless;
using testing_support::StatedPixel;

// Parameter (I, J) lands at columns 320 +- I and rows 239 -+ J.
const StatedPixel stated_pixels[] = {
    {"c = 0 settles at step 3: T[3] = 2", 320, 239, 2},
    {"I = 0, J = 1: escape seen at step 8, index 1, T[1] = 1", 320, 238, 1},
    {"I = 0, J = 1, mirrored below the real axis", 320, 240, 1},
    {"I = 0, J = 170: escape seen at step 3, index 4, T[4] = 10", 320, 69, 10},
    {"I = 0, J = 170, mirrored", 320, 409, 10},
    {"I = 113, J = 0 settles at step 4: colour 2", 433, 239, 2},
    {"I = 113, J = 0, mirrored to the left", 207, 239, 2},
};

TEST(SineMapPlane, WholeRunDrawsTheStatedColoursInsideThePictureAndWaits) {
  // The script is empty, so the run ends at the final wait for a key.
  const auto outcome = run_headless(sine_map_plane::run, "");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  for (const auto& p : stated_pixels) EXPECT_EQ(outcome.pixel(p.column, p.row), p.colour) << p.why;

  // 241 columns of 181 points (M = floor(H N / W) = 180), one poll each.
  EXPECT_EQ(outcome.polls, 241 * 181);
  // Every colour index is 1 to 8, whose colours are never black: the
  // picture fills columns 80 to 560 and rows 59 to 419, the rest stays clear.
  ASSERT_TRUE(fills_exactly(outcome, {.first_column = 80, .last_column = 560, .first_row = 59, .last_row = 419}));
  EXPECT_EQ(outcome.waits, 1) << "the final wait";
}

TEST(SineMapPlane, KeyEndsTheRunBeforeTheNextPoint) {
  // The key comes at the fifth poll, made before the point I = 0, J = 4.
  const auto outcome = run_headless(sine_map_plane::run, "@5 x");
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  EXPECT_EQ(outcome.polls, 5);
  EXPECT_NE(outcome.pixel(320, 236), 0) << "J = 3 is drawn";
  EXPECT_NE(outcome.pixel(320, 242), 0) << "J = 3, mirrored";
  EXPECT_EQ(outcome.pixel(320, 235), 0) << "J = 4 is not";
  EXPECT_EQ(outcome.pixel(320, 243), 0);
  EXPECT_EQ(outcome.waits, 0) << "no final wait";
}

}  // namespace
