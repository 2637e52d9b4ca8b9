#include <gtest/gtest.h>

#include <vector>

#include "display/console.h"
#include "programs/life_grid/life_grid.h"
#include "tests/program_run.h"

namespace {

using testing_support::run_headless;
using testing_support::text_row;

// Cell (i, j), i = 1 to 119, j = 1 to 89, is the 3 x 3 square centred on
// pixel column 4i + 80, row 419 - 4j: green when live.
std::vector<bool> live_cells(const display::Outcome& outcome) {
  std::vector<bool> live;
  for (int i = 1; i <= 119; ++i)
    for (int j = 1; j <= 89; ++j) live.push_back(outcome.pixel(4 * i + 80, 419 - 4 * j) == 10);
  return live;
}

long count(const std::vector<bool>& cells) {
  long n = 0;
  for (bool c : cells) n += c;
  return n;
}

// Cells live in `after` but not in `before`.
long newly_live(const std::vector<bool>& before, const std::vector<bool>& after) {
  long n = 0;
  for (std::size_t k = 0; k < before.size(); ++k) n += after[k] && !before[k];
  return n;
}

TEST(LifeGrid, StartPattern) {
  // The script is empty: the program ends at the wait under the message.
  const auto start = run_headless(life_grid::run, "");
  EXPECT_EQ(start.status, 0);
  const auto live = live_cells(start);
  EXPECT_EQ(count(live), 2103);
  // Squares one pixel apart never overlap: nine green pixels per live cell.
  EXPECT_EQ(testing_support::count_colour(start, 10), 9 * 2103);
  // The first random number after seed 11, 0.0232 (Random.SeedElevenGivesTheKnownStart),
  // is below Q = 0.2: cell (1, 1) is live; the second, 0.8973, is not: cell (1, 2) is dead.
  EXPECT_EQ(start.pixel(84, 415), 10);
  EXPECT_EQ(start.pixel(84, 411), 0);
  // The blue frame: columns 76 and 564, rows 56 and 422.
  for (const auto& [column, row] : {std::pair{76, 56}, {564, 56}, {76, 422}, {564, 422}, {320, 56}, {76, 240}})
    EXPECT_EQ(start.pixel(column, row), 9) << column << ", " << row;
  EXPECT_EQ(text_row(start, 1), "druk op een toets");
}

TEST(LifeGrid, KeyDuringAGenerationLetsItFinish) {
  // "a" answers the message. A key pressed while generation 1 is worked out
  // is first seen by the poll before generation 2 (poll 2): generation 1 is
  // finished, copy step included, and the program waits for another key.
  const auto start = live_cells(run_headless(life_grid::run, ""));
  const auto first = run_headless(life_grid::run, "a @2 b");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.polls, 2);
  const auto live = live_cells(first);
  EXPECT_EQ(count(live), 2121);
  EXPECT_EQ(newly_live(start, live), 1214);  // births
  EXPECT_EQ(newly_live(live, start), 1196);  // deaths
  // The counter " 1 " over the erased message.
  EXPECT_EQ(text_row(first, 1), " 1");
}

TEST(LifeGrid, RunsNineHundredNinetyNineGenerations) {
  // One key for the message; the script then runs out at the final wait.
  const auto last = run_headless(life_grid::run, "a");
  EXPECT_EQ(last.status, 0);
  // One poll before each generation; none once G has reached 1000.
  EXPECT_EQ(last.polls, 999);
  EXPECT_EQ(count(live_cells(last)), 310);
  // The counter shows the last generation worked out; 1000 is never printed.
  EXPECT_EQ(text_row(last, 1), " 999");
}

}  // namespace
