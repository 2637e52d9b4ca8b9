// The centred view: pixel (I, J) is column I + 320, row 239 - J, with
// c = (h I / 200 + xc) + (0.75 J h / 150 + yc) i; a band colour by escape
// count n (|z|^2 > 100, at most 200 steps).
#include <gtest/gtest.h>

#include "programs/mandelbrot_centred/mandelbrot_centred.h"
#include "tests/program_run.h"

namespace {

using testing_support::run_headless;
using testing_support::StatedPixel;
using testing_support::typed_answers;

const display::Outcome& whole_set() {
  static const display::Outcome run = run_headless(mandelbrot_centred::run, typed_answers({"0", "0", "2"}));
  return run;
}

TEST(MandelbrotCentred, PromptsStandOnTheFirstThreeRows) {
  // The script runs out at the third prompt, so the program ends there.
  const auto o = run_headless(mandelbrot_centred::run, "\"0.5\" Enter \"-1\" Enter");
  EXPECT_EQ(testing_support::text_row(o, 1), "x coordinaat centrum = 0.5");
  EXPECT_EQ(testing_support::text_row(o, 2), "y coordinaat centrum = -1");
  EXPECT_EQ(testing_support::text_row(o, 3), "halve breedte =");
}

TEST(MandelbrotCentred, WholeSetAroundTheOrigin) {
  const auto& o = whole_set();
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(whole_set().waits, 4);                                // three prompts and the final wait
  EXPECT_EQ(o.text.find_first_not_of(" \n"), std::string::npos);  // the prompts are cleared
  const StatedPixel points[] = {
      {"c = 0 never escapes: T[0]", 320, 239, 0},
      {"c = -2 settles at 2: T[0]", 120, 239, 0},
      {"c = 2: r = 36, then 1444, n = 2: T[3]", 520, 239, 2},
      {"c = 0.5: r reaches 109 at n = 5: T[6]", 370, 239, 12},
      {"c = 1.5i: r = 7.3, 35.5, then above 100, n = 3: T[4]", 320, 89, 10},
  };
  for (const StatedPixel& p : points) EXPECT_EQ(o.pixel(p.column, p.row), p.colour) << p.why;
}

TEST(MandelbrotCentred, NegativeHalfWidthTurnsThePictureRound) {
  // With the centre at 0, -h at (I, J) gives exactly the point of h at (-I, -J).
  const auto o = run_headless(mandelbrot_centred::run, typed_answers({"0", "0", "-2"}));
  ASSERT_EQ(o.status, 0) << o.error;
  const auto& upright = whole_set();
  for (int column = 120; column <= 520; ++column)
    for (int row = 89; row <= 389; ++row)
      ASSERT_EQ(o.pixel(column, row), upright.pixel(640 - column, 478 - row)) << column << " " << row;
}

TEST(MandelbrotCentred, ZeroHalfWidthGivesOnePointEverywhere) {
  // Every pixel is c = 2, which escapes at n = 2: colour 2 over 401 x 301 pixels.
  const auto o = run_headless(mandelbrot_centred::run, typed_answers({"2", "0", "0"}));
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(testing_support::count_colour(o, 2), 401 * 301);
  EXPECT_EQ(o.pixel(120, 89), 2);
  EXPECT_EQ(o.pixel(520, 389), 2);
}

TEST(MandelbrotCentred, KeyDuringTheScanEndsWithoutTheFinalWait) {
  // 200 columns of 301 points come before I = 0; the point (0, -150) is
  // plotted and then the poll takes the key.
  const long gate = 200 * 301 + 1;
  const auto o =
      run_headless(mandelbrot_centred::run, typed_answers({"0", "0", "2"}) + " @" + std::to_string(gate) + " x");
  EXPECT_EQ(o.polls, gate);
  EXPECT_EQ(o.waits, 3);             // the prompts only
  EXPECT_EQ(o.pixel(120, 239), 0);   // c = -2, drawn in T[0]
  EXPECT_EQ(o.pixel(320, 389), 10);  // c = -1.5i, the mirror of 1.5i: n = 3
  EXPECT_EQ(o.pixel(320, 388), 0);   // the next point is never reached
  EXPECT_EQ(o.pixel(520, 239), 0);   // nor the last column
}

TEST(MandelbrotCentred, SquareBeyondTheDoubleRangeIsARunTimeError) {
  // The first point is c = -1e200 - 7.5e199i; its first square, about 4.4e399,
  // overflows when stored as a double, and the plot that follows reports it.
  const auto o = run_headless(mandelbrot_centred::run, typed_answers({"0", "0", "1e200"}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.error.rfind("run-time error:", 0), 0u) << o.error;
  EXPECT_EQ(o.polls, 0);
  EXPECT_EQ(testing_support::count_colour(o, 0), display::screen_width * display::screen_height);
}

}  // namespace
