#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "programs/recurrence_orbits/recurrence_orbits.h"
#include "tests/program_run.h"

namespace {

using recurrence_orbits::follow_orbit;
using testing_support::run_headless;
using testing_support::text_row;

struct Point {
  float x, y;
};

std::vector<Point> orbit_points(float mu, float x, float K) {
  std::vector<Point> points;
  follow_orbit(mu, x, K, [&](float u, float v) { points.push_back({u, v}); });
  return points;
}

TEST(RecurrenceOrbits, FirstOrbitOfPictureOneBeginsAsStated) {
  // mu = 0.3, start x = 7; the values are given to seven decimals.
  const auto points = orbit_points(0.3f, 7, 2);
  const double expected[4][2] = {{7, 0}, {3.4720001, -4.6656404}, {-2.3312807, -2.9889491}, {-2.5058980, 2.7871909}};
  for (int n = 0; n < 4; ++n) {
    EXPECT_NEAR(points[n].x, expected[n][0], 6e-8) << n;
    EXPECT_NEAR(points[n].y, expected[n][1], 6e-8) << n;
  }
}

TEST(RecurrenceOrbits, OrbitHandsOnThePointsBeforeEachOfItsSteps) {
  // n runs 0 to K * 1000: the start point and the points of the first
  // K * 1000 steps are drawn; the point of the last step is not.
  const auto one = orbit_points(-0.05f, 9.8f, 1);
  const auto six = orbit_points(-0.05f, 25, 6);
  const auto longer = orbit_points(-0.05f, 25, 7);
  EXPECT_EQ(one.size(), 1001u);
  EXPECT_EQ(six.size(), 6001u);
  EXPECT_EQ(one.front().x, 9.8f);
  EXPECT_EQ(one.front().y, 0);
  // The 6001 points are the first of the orbit, start point included: a
  // longer orbit from the same start begins with them, point for point.
  for (std::size_t n = 0; n < six.size(); ++n) {
    ASSERT_EQ(six[n].x, longer[n].x) << n;
    ASSERT_EQ(six[n].y, longer[n].y) << n;
  }
}

void plot_origin_in(float x1, float y1, float x2, float y2) {
  display::set_graphics_mode();
  display::set_world_window(x1, y1, x2, y2);
  display::plot_point(0, 0);
}

TEST(RecurrenceOrbits, OriginOfEachWindow) {
  // Window of pictures 1 and 2: 319.5000076 and 239.5000067 round up.
  const auto wide_window = [] { plot_origin_in(-40, -30, 40, 30); };
  auto wide = display::run_session({"--headless"}, wide_window, "origin");
  EXPECT_EQ(wide.pixel(320, 240), 15);
  // Window of picture 3: the column is exactly 319.5, a tie that goes to the
  // even 320; the row is 239.4999924.
  const auto narrow_window = [] { plot_origin_in(-32, -24, 32, 24); };
  auto narrow = display::run_session({"--headless"}, narrow_window, "origin");
  EXPECT_EQ(narrow.pixel(320, 239), 15);
}

struct Stop {
  const char* keys;  // the script runs out at the wait after this picture, or at the end
  int picture;
  std::vector<std::pair<int, int>> white;  // pixels that must show colour 15
  const char* row_1;
};

void PrintTo(const Stop& stop, std::ostream* out) { *out << "picture " << stop.picture; }

class RecurrencePicture : public testing::TestWithParam<Stop> {};

// Each orbit's start point is drawn, on the x axis: row 240 in the window of
// pictures 1 and 2, row 239 in that of picture 3. A start x lies at column
// nearest((x + 40) * 7.9875) in pictures 1 and 2 (7 gives 375.41) and
// nearest((x + 32) * 9.984375) in picture 3 (8 gives 399.375).
TEST_P(RecurrencePicture, DrawsTheStartPointsAndShowsItsText) {
  const Stop& stop = GetParam();
  const auto outcome = run_headless(recurrence_orbits::run, stop.keys);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.polls, 0) << "no key is read while drawing";
  for (const auto& [column, row] : stop.white)
    EXPECT_EQ(outcome.pixel(column, row), 15) << "picture " << stop.picture << " at " << column << ", " << row;
  EXPECT_EQ(text_row(outcome, 1), stop.row_1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pictures, RecurrencePicture,
    testing::Values(
        // Starts 7, -12, -21; then the first orbit's next points (3.472, -4.666),
        // (-2.331, -2.989), (-2.506, 2.787) at the stated pixels.
        Stop{"", 1, {{375, 240}, {224, 240}, {152, 240}, {347, 277}, {301, 263}, {299, 217}}, "druk op een toets"},
        // Starts 9.8, 20, 15, 2, 18, 25, 7.5.
        Stop{"a", 2, {{398, 240}, {479, 240}, {439, 240}, {335, 240}, {463, 240}, {519, 240}, {379, 240}},
             "druk op een toets"},
        // Starts 8, 20, 15, 5.3, 9.
        Stop{"a b", 3, {{399, 239}, {519, 239}, {469, 239}, {372, 239}, {409, 239}}, "einde programma"}),
    [](const auto& info) { return "Picture" + std::to_string(info.param.picture); });
// clang-format on

TEST(RecurrenceOrbits, EndsAfterPictureThreeWithoutWaiting) {
  const auto outcome = run_headless(recurrence_orbits::run, "a b");
  EXPECT_EQ(outcome.status, 0);
  // The waits after pictures 1 and 2 take "a" and "b"; a wait after
  // picture 3 would be a third.
  EXPECT_EQ(outcome.waits, 2);
}

}  // namespace
