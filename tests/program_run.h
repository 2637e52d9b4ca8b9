// Running a whole program headless from a test, and small looks at its screen.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/session.h"

namespace testing_support {

// Runs the program headless with the key script; extra options follow.
inline display::Outcome run_headless(display::Program program, const std::string& keys,
                                     std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--headless", "--keys", keys};
  args.insert(args.end(), extra.begin(), extra.end());
  return display::run_session(args, program, "test");
}

// Row `row` (1-based) of the text dump, trailing blanks cut.
inline std::string text_row(const display::Outcome& outcome, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) {
    start = outcome.text.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return outcome.text.substr(start, outcome.text.find('\n', start) - start);
}

inline long count_colour(const display::Outcome& outcome, int colour) {
  long n = 0;
  for (auto p : outcome.pixels) n += (p == colour);
  return n;
}

// Where a test writes files: the build tree's test output folder, under the
// running test's own name, since tests run in parallel processes.
inline std::string output_path(const std::string& name) {
  std::string owner = "outside-tests";
  if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
    owner = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : owner)
    if (c == '/') c = '_';
  return std::string(TEST_OUTPUT_DIR) + "/" + owner + "-" + name;
}

}  // namespace testing_support
