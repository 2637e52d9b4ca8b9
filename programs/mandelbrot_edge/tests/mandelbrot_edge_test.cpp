// The boundary zoom: pixel (i, j) is column i + 320, row 239 - j; lit in
// yellow when the orbit escapes (|z|^2 > 128) with a distance estimate below
// 0.4 of a pixel width (0.00005).
#include <gtest/gtest.h>

#include "programs/mandelbrot_edge/mandelbrot_edge.h"
#include "tests/program_run.h"

namespace {

using testing_support::run_headless;

constexpr int yellow = 14;

TEST(MandelbrotEdge, StatedPixels) {
  const auto o = run_headless(mandelbrot_edge::run, "");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(o.waits, 1);
  // i = 171, j = 138: escapes at k = 15 with r about 1165 and an estimate
  // about 0.0000178.
  EXPECT_EQ(o.pixel(491, 101), yellow);
  // i = -200, j = -150: escapes at k = 9 with an estimate about 0.0079.
  EXPECT_EQ(o.pixel(120, 389), 0);
  // i = 0, j = 0: c = -0.16 + 1.03i stays bounded for 201 steps.
  EXPECT_EQ(o.pixel(320, 239), 0);
  EXPECT_EQ(testing_support::count_colour(o, 0) + testing_support::count_colour(o, yellow),
            display::screen_width * display::screen_height);
}

TEST(MandelbrotEdge, KeyDuringTheScanEndsWithoutTheFinalWait) {
  // 200 columns of 301 pixels come before i = 0; each pixel polls before its
  // iteration, so the key ends the program with columns 320 to 520 undrawn.
  const long gate = 200 * 301 + 1;
  const auto o = run_headless(mandelbrot_edge::run, "@" + std::to_string(gate) + " x");
  EXPECT_EQ(o.polls, gate);
  EXPECT_EQ(o.waits, 0);
  long left = 0, right = 0;
  for (int row = 89; row <= 389; ++row) {
    for (int column = 120; column < 320; ++column) left += o.pixel(column, row) == yellow;
    for (int column = 320; column <= 520; ++column) right += o.pixel(column, row) == yellow;
  }
  EXPECT_GT(left, 0);
  EXPECT_EQ(right, 0);
}

}  // namespace
