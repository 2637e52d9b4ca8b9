// The explorer with its points coloured in lanes against the explorer with
// every point coloured alone by point_colour's own loop, on no worker thread:
// whatever the number of workers, the screen, the text, the number of polls
// and the way the run ends are the same.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"
#include "tests/program_run.h"

namespace {

using display::Outcome;
using mandelbrot_explorer::Kernel;
using testing_support::typed_answers;

struct Case {
  const char* name;
  std::string keys;
};

// Poll 1 takes the key that starts the drawing; the six passes then poll
// after each of their 224, 896, 3584, 14336, 57344 and 229376 points.
const Case cases[] = {
    // The whole default picture, MAX 50, the wait after it ended by F10.
    {"default_view", "Enter Enter Enter Enter @305762 F10"},
    // On the boundary at D = 1e-10, MAX = floor(50 ln 2e10) = 1185; most
    // points take hundreds of steps. Ended by F10 a third into pass 3.
    {"deep_view", typed_answers({"-0.743643887037151", "0.13182590420533", "1e-10"}) + " Enter @9000 F10"},
    // Centre -0.5, D = 4: ln(2 / D) < 0, so MAX is LF = 50. From the far
    // corners (|c| = 5.7, out after one step) to the set's border the points
    // escape after every number of steps: lanes finish in every phase of one
    // another.
    {"escapes_at_every_k", typed_answers({"-0.5", "0", "4"}) + " Enter @305762 F10"},
    // Near the neck at -0.75 + 0.1i, D = 0.01: MAX 264, raised to 291 by F3
    // in the middle of pass 3 and lowered twice by F4 in pass 4.
    {"max_changed_mid_pass",
     typed_answers({"-0.75", "0.1", "0.01"}) + " Enter @8000 F3 @30000 F4 @30500 F4 @40000 F10"},
};

// The same run coloured point by point, with no worker.
Outcome point_by_point(const std::string& keys) {
  return testing_support::run_headless([] { mandelbrot_explorer::run_with_workers(0, Kernel::single_point); }, keys);
}

// The explorer in lanes with this many workers.
display::Program in_lanes(int workers) {
  return [workers] { mandelbrot_explorer::run_with_workers(workers, Kernel::lanes); };
}

constexpr int worker_counts[] = {0, 1, 2, 3, 8};

class Lanes : public testing::TestWithParam<Case> {};

TEST_P(Lanes, SameRunAsPointByPoint) {
  const Outcome expected = point_by_point(GetParam().keys);
  for (const int workers : worker_counts) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    const Outcome actual = testing_support::run_headless(in_lanes(workers), GetParam().keys);
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.error, expected.error);
    EXPECT_EQ(actual.polls, expected.polls);
    EXPECT_EQ(actual.text, expected.text);
    int differing = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) differing += actual.pixels[i] != expected.pixels[i];
    EXPECT_EQ(differing, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Views, Lanes, testing::ValuesIn(cases), [](const auto& info) { return info.param.name; });

TEST(LanesCases, EscapesAtEveryKShowEveryColour) {
  // Colour k % 15 + 1 for every k below 25: all sixteen colours in the picture.
  const Outcome outcome = point_by_point(cases[2].keys);
  std::set<int> colours(outcome.pixels.begin(), outcome.pixels.end());
  EXPECT_EQ(colours.size(), 16u);
}

// Centre 1e77, D = 5e76, pass 0: the first ten blocks escape at step 1;
// from block 10 on, |z|^2 after step 1 leaves the double range. The lanes
// take the first blocks at once (0 to 7 with the x87, 0 and 1 with the
// software type) and the next ones as these finish: the fault comes up while
// other points are under way.
TEST(LaneFault, StopsAtTheSamePointWithTheSameMessage) {
  const std::string keys = typed_answers({"1e77", "0", "5e76"}) + " Enter";
  const Outcome expected = point_by_point(keys);
  ASSERT_EQ(expected.status, 1);
  ASSERT_EQ(expected.error, "run-time error: overflow");
  ASSERT_EQ(expected.polls, 11);  // the start key and the first ten blocks
  for (const int workers : worker_counts) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    const Outcome actual = testing_support::run_headless(in_lanes(workers), keys);
    EXPECT_EQ(actual.status, 1);
    EXPECT_EQ(actual.error, expected.error);
    EXPECT_EQ(actual.polls, expected.polls);
    EXPECT_EQ(actual.pixels, expected.pixels);
  }
}

}  // namespace
