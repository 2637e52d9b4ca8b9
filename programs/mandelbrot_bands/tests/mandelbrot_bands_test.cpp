// The band picture: column I + 320, rows 239 - J and 239 + J; a band colour
// by escape count n (z starts at c, escape when |z|^2 > 100, at most 50 steps).
#include <gtest/gtest.h>

#include "programs/mandelbrot_bands/mandelbrot_bands.h"
#include "tests/program_run.h"

namespace {

using testing_support::run_headless;

const display::Outcome& full_run() {
  static const display::Outcome run = run_headless(mandelbrot_bands::run, "");
  return run;
}

// The frame from (261, 218) to (-261, -218): columns 59 and 581, rows 21 and 457.
bool on_frame(int column, int row) {
  const bool within_columns = column >= 59 && column <= 581;
  const bool within_rows = row >= 21 && row <= 457;
  return (within_columns && (row == 21 || row == 457)) || (within_rows && (column == 59 || column == 581));
}

TEST(MandelbrotBands, RealAxisPoints) {
  const auto& o = full_run();
  ASSERT_EQ(o.status, 0) << o.error;
  struct Point {
    int I;
    int colour;
    const char* why;
  };
  const Point points[] = {
      // c = -2.25: |z|^2 runs 7.9, 32.0, 884, so n = 3 and nothing is plotted.
      {-260, 0, "n = 3, not plotted"},
      // c = -2.1146: |z|^2 runs 5.6, 11.8, 94.6, 8557, so n = 4: band T[(4 mod 8) + 1] = T[5] = 4.
      {-238, 4, "n = 4, colour T[5]"},
      // c = -1.9977 lies in [-2, 1/4], where real orbits stay bounded: n = 50, T[0] = 0
      // (plotted, though black as the background).
      {-219, 0, "n = 50, colour T[0]"},
      // c = -1.247, within 1/4 of -1: the bulb test spares it.
      {-97, 0, "inside the period-2 bulb"},
      // c = -0.65: the cardioid test spares it.
      {0, 0, "inside the main cardioid"},
  };
  for (const Point& p : points) EXPECT_EQ(o.pixel(p.I + 320, 239), p.colour) << "I = " << p.I << ": " << p.why;
}

TEST(MandelbrotBands, LowerHalfMirrorsUpperHalf) {
  const auto& o = full_run();
  for (int column = 60; column <= 580; ++column)
    for (int J = 1; J <= 217; ++J) ASSERT_EQ(o.pixel(column, 239 - J), o.pixel(column, 239 + J)) << column << " " << J;
}

TEST(MandelbrotBands, EndsAfterOneFinalWait) {
  EXPECT_EQ(full_run().waits, 1);
  EXPECT_EQ(full_run().pixel(82, 239), 4);
}

TEST(MandelbrotBands, FrameIsCompleteBeforeTheFirstPoint) {
  // The first poll follows the first point, c = -2.25, which is not plotted.
  const auto o = run_headless(mandelbrot_bands::run, "@1 x");
  EXPECT_EQ(o.polls, 1);
  EXPECT_EQ(o.waits, 0);
  for (int row = 0; row < display::screen_height; ++row)
    for (int column = 0; column < display::screen_width; ++column)
      ASSERT_EQ(o.pixel(column, row), on_frame(column, row) ? 4 : 0) << column << " " << row;
}

TEST(MandelbrotBands, KeyDuringTheScanEndsWithoutTheFinalWait) {
  // 260 columns of 218 points (J = 0 to 217) come before I = 0; the key is
  // taken at the poll after the point (0, 0).
  const long gate = 260 * 218 + 1;
  const auto o = run_headless(mandelbrot_bands::run, "@" + std::to_string(gate) + " x");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.polls, gate);
  EXPECT_EQ(o.waits, 0);
  EXPECT_EQ(o.pixel(82, 239), 4);  // the left half is drawn
  for (int column = 321; column <= 580; ++column)
    for (int row = 22; row <= 456; ++row) ASSERT_EQ(o.pixel(column, row), 0) << column << " " << row;
}

}  // namespace
