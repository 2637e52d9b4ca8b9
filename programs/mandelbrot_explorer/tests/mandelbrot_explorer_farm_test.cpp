// The explorer's point farm against the point colour itself: whatever the
// number of workers, whether they or the asking thread colour a pass, and
// wherever the view changes, colour_of gives the point colour of the point
// under the view it is asked with, and raises the faults that computing it
// raises.
#include <gtest/gtest.h>

#include <cstdint>

#include "display/numbers/faults.h"
#include "programs/mandelbrot_explorer/point_colour.h"
#include "programs/mandelbrot_explorer/point_farm.h"

namespace {

using mandelbrot_explorer::Grid;
using mandelbrot_explorer::PointFarm;
using mandelbrot_explorer::View;

using display::faults::raised;

View view_at(double XC, double YC, double D, std::int16_t MAX) {
  return {XC, YC, D, static_cast<double>(static_cast<display::ext>(D) * 7 / 8), MAX};
}

int direct_colour(const View& v, const Grid& grid, int index) {
  const int r = index / grid.columns, c = index % grid.columns;
  return mandelbrot_explorer::point_colour(v, grid.px(c), grid.py(r));
}

// The workers, and the steps from which they take a pass: 0 hands them
// every pass, the program's own threshold only the larger ones (and the rest
// of a pass, after a change of view, to whichever it fits).
struct Setup {
  int workers;
  std::int64_t threshold;
};

class Farm : public testing::TestWithParam<Setup> {
 protected:
  PointFarm farm{GetParam().workers, mandelbrot_explorer::Kernel::lanes, GetParam().threshold};
};

TEST_P(Farm, ColoursFollowTheViewAskedWith) {
  // Pass 2 near the neck at -0.75 + 0.1i: MAX switches between 264 and 300
  // every 500 points, the centre moves once; the colours must follow.
  const Grid grid{8, 64, 56};
  const View low = view_at(-0.75, 0.1, 0.01, 264);
  View high = low;
  high.MAX = 300;
  View moved = low;
  moved.XC = -0.7501;
  farm.start_pass(grid, low);
  int differing = 0;
  for (int index = 0; index < grid.points(); ++index) {
    const View& v = index >= 3000 ? moved : (index / 500) % 2 == 0 ? low : high;
    const int colour = farm.colour_of(v, index);
    ASSERT_EQ(colour, direct_colour(v, grid, index)) << "point " << index;
    differing += direct_colour(low, grid, index) != colour;
  }
  EXPECT_GT(differing, 0);  // the changes of view did recolour points
}

TEST_P(Farm, PassesOneAfterTheOther) {
  // Every pass of the default view, a pass abandoned half way in between.
  const View v = view_at(-0.75, 0, static_cast<double>(1.6f), 50);
  for (int p = 0; p <= 4; ++p) {
    const Grid grid{static_cast<std::int16_t>(32 >> p), static_cast<std::int16_t>(16 << p),
                    static_cast<std::int16_t>(14 << p)};
    farm.start_pass(grid, v);
    const int points = p == 2 ? grid.points() / 2 : grid.points();
    for (int index = 0; index < points; ++index)
      ASSERT_EQ(farm.colour_of(v, index), direct_colour(v, grid, index)) << "pass " << p << ", point " << index;
    if (p == 2) farm.stop();
  }
}

TEST_P(Farm, FaultsComeWithTheirPoint) {
  // Centre 1e77, D = 5e76, pass 0: on the first row r = |z|^2 after the first
  // step leaves the double range from block 10 on (|c|^2 > 1.34e154), and the
  // first block of the second row too. Each point's faults are raised on the
  // asking thread when its colour is taken, and only then.
  const Grid grid{32, 16, 14};
  const View v = view_at(1e77, 0, 5e76, 50);
  farm.start_pass(grid, v);
  for (int index = 0; index < 40; ++index) {
    display::faults::clear();
    direct_colour(v, grid, index);
    const display::faults::Flags direct = raised();
    display::faults::clear();
    farm.colour_of(v, index);
    EXPECT_EQ(raised(), direct) << "point " << index;
    if (index == 9) {
      EXPECT_EQ(direct, 0u);
    }
    if (index == 10) {
      EXPECT_NE(direct & display::faults::overflow, 0u);
    }
  }
  display::faults::clear();
}

TEST_P(Farm, EndsInTheMiddleOfADeepPass) {
  // The deep view at MAX 5000: the farm is destroyed with most of pass 5
  // still to colour, as when a fault unwinds the program.
  const Grid grid{1, 512, 448};
  const View v = view_at(-0.7436438870, 0.1318259042, 2e-11, 5000);
  farm.start_pass(grid, v);
  EXPECT_EQ(farm.colour_of(v, 0), direct_colour(v, grid, 0));
}

constexpr std::int64_t program_threshold = PointFarm::program_steps_per_worker;

INSTANTIATE_TEST_SUITE_P(Workers, Farm,
                         testing::Values(Setup{0, program_threshold}, Setup{1, 0}, Setup{2, 0}, Setup{5, 0},
                                         Setup{2, program_threshold}, Setup{5, program_threshold}),
                         [](const auto& info) {
                           return std::to_string(info.param.workers) + "Workers" +
                                  (info.param.threshold == 0 ? "EveryPass" : "LargePasses");
                         });

TEST(FarmThreads, StartOnlyForWorkLargeEnough) {
  // The default view at MAX 11: pass 0's 224 points and pass 3's 14,336 are
  // coloured on the asking thread, and no worker is started. In pass 2, MAX
  // raised to 5000 a third of the way hands the rest to the workers, and
  // lowered to 11 again two thirds of the way takes it back.
  PointFarm farm(3);
  View v = view_at(-0.75, 0, static_cast<double>(1.6f), 11);
  for (const Grid grid : {Grid{32, 16, 14}, Grid{4, 128, 112}}) {
    farm.start_pass(grid, v);
    for (int index = 0; index < grid.points(); ++index)
      ASSERT_EQ(farm.colour_of(v, index), direct_colour(v, grid, index)) << "point " << index;
  }
  EXPECT_EQ(farm.threads_started(), 0);
  const Grid grid{8, 64, 56};
  farm.start_pass(grid, v);
  for (int index = 0; index < grid.points(); ++index) {
    if (index == 1200 || index == 2400) v.MAX = index == 1200 ? 5000 : 11;
    ASSERT_EQ(farm.colour_of(v, index), direct_colour(v, grid, index)) << "point " << index;
    if (index == 1200) {
      EXPECT_EQ(farm.threads_started(), 3);
    }
  }
}

}  // namespace
