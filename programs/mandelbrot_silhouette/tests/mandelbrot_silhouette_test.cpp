// The silhouette: column I + 320, rows 240 - J and 240 + J; yellow (14) for
// points in the set or within 0.4 of a pixel of it by the distance estimate.
#include <gtest/gtest.h>

#include "programs/mandelbrot_silhouette/mandelbrot_silhouette.h"
#include "tests/program_run.h"

namespace {

using testing_support::run_headless;

constexpr int yellow = 14;

const display::Outcome& full_run() {
  static const display::Outcome run = run_headless(mandelbrot_silhouette::run, "");
  return run;
}

TEST(MandelbrotSilhouette, StatedPoints) {
  const auto& o = full_run();
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(full_run().waits, 1);
  // I = -200: c = -1.35 - 0.65 = -2 exactly; the orbit goes to 2 and stays
  // (|z|^2 = 4), so all 101 steps pass.
  EXPECT_EQ(o.pixel(120, 240), yellow);
  // I = -200, J = 1: c = -2 + 0.0068i escapes after six steps with an
  // estimate of about 0.019, far above the threshold 0.0027.
  EXPECT_EQ(o.pixel(120, 239), 0);
  EXPECT_EQ(o.pixel(120, 241), 0);
  // I = -166, J = 8: c = -1.7705 + 0.0543i escapes at step 12 with an
  // estimate of about 0.0019, below 0.0027; drawn at both mirror rows.
  EXPECT_EQ(o.pixel(154, 232), yellow);
  EXPECT_EQ(o.pixel(154, 248), yellow);
  // c = -0.65, the centre of the window, lies in the main cardioid; c = -1.244
  // (I = -88) in the period-2 bulb.
  EXPECT_EQ(o.pixel(320, 240), yellow);
  EXPECT_EQ(o.pixel(232, 240), yellow);
}

TEST(MandelbrotSilhouette, LowerHalfMirrorsUpperHalf) {
  const auto& o = full_run();
  for (int column = 120; column <= 520; ++column)
    for (int J = 1; J <= 162; ++J) ASSERT_EQ(o.pixel(column, 240 - J), o.pixel(column, 240 + J)) << column << " " << J;
}

TEST(MandelbrotSilhouette, PollComesBeforeTheIteratedPoint) {
  // The first point, c = -2, is iterated: the key at its poll ends the
  // program before it is drawn.
  const auto o = run_headless(mandelbrot_silhouette::run, "@1 x");
  EXPECT_EQ(o.polls, 1);
  EXPECT_EQ(o.waits, 0);
  EXPECT_EQ(testing_support::count_colour(o, 0), display::screen_width * display::screen_height);
}

TEST(MandelbrotSilhouette, SparedPointsDoNotPoll) {
  // Columns I = -200 to -89 (real parts below -1.2507) hold no spared point:
  // 112 columns of 163 polls. In column I = -88 the point J = 0 lies in the
  // bulb, so it is drawn without a poll and the next poll is at an iterated
  // point above it, which ends the program.
  const long gate = 112 * 163 + 1;
  const auto o = run_headless(mandelbrot_silhouette::run, "@" + std::to_string(gate) + " x");
  EXPECT_EQ(o.polls, gate);
  EXPECT_EQ(o.waits, 0);
  EXPECT_EQ(o.pixel(231, 240), yellow);  // c = -1.2507, real and in [-2, 1/4]: bounded
  EXPECT_EQ(o.pixel(232, 240), yellow);  // the bulb point, drawn without a poll
  for (int column = 233; column <= 520; ++column)
    for (int row = 78; row <= 402; ++row) ASSERT_EQ(o.pixel(column, row), 0) << column << " " << row;
}

}  // namespace
