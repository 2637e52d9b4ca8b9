// Running a whole program headless from a test, the keys that answer its
// prompts, small looks at its screen, and the shape of a table of runs and
// what each states (StatedRun).
#pragma once

#include <cctype>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/host/session.h"

namespace testing_support {

// Runs the program headless with the key script; extra options follow.
inline display::Outcome run_headless(const display::Program& program, const std::string& keys,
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

// The keys that type `answer` and press Enter; an empty answer is Enter alone.
inline std::string typed(const std::string& answer) { return (answer.empty() ? "" : "\"" + answer + "\" ") + "Enter"; }

// The keys that answer several prompts in turn, one typed line each.
inline std::string typed_answers(std::initializer_list<std::string> answers) {
  std::string keys;
  for (const std::string& answer : answers) keys += (keys.empty() ? "" : " ") + typed(answer);
  return keys;
}

// A TEST_P name for a typed answer, made of letters, digits and underscores.
inline std::string answer_name(const std::string& answer) {
  std::string name = answer.empty() ? "empty" : "typed_";
  for (char c : answer) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// A row of a table of pixels whose colours follow from the reasoning in `why`.
struct StatedPixel {
  const char* why;
  int column, row, colour;
};

// The colour of a stated pixel that is any colour but 0: a band colour
// whose band the reasoning does not fix.
inline constexpr int not_black = -1;

inline void expect_stated_pixels(const display::Outcome& outcome, const std::vector<StatedPixel>& pixels) {
  for (const StatedPixel& p : pixels) {
    if (p.colour == not_black) {
      EXPECT_NE(outcome.pixel(p.column, p.row), 0) << p.why;
    } else {
      EXPECT_EQ(outcome.pixel(p.column, p.row), p.colour) << p.why;
    }
  }
}

// A rectangle of the screen, bounds included.
struct Area {
  int first_column, last_column, first_row, last_row;
};

// Whether every pixel within `area` has a colour other than 0 and every
// pixel outside it is 0; on failure, the first pixel that is not so.
inline ::testing::AssertionResult fills_exactly(const display::Outcome& outcome, Area area) {
  for (int row = 0; row < display::screen_height; ++row)
    for (int column = 0; column < display::screen_width; ++column) {
      const bool inside =
          column >= area.first_column && column <= area.last_column && row >= area.first_row && row <= area.last_row;
      if ((outcome.pixel(column, row) != 0) != inside)
        return ::testing::AssertionFailure() << "column " << column << ", row " << row << " is "
                                             << (inside ? "0 inside" : "not 0 outside") << " the picture";
    }
  return ::testing::AssertionSuccess();
}

// Whether every pixel outside `area` is 0 (and, with `only` set, every
// pixel inside it 0 or `only`); on failure, the first pixel that is not so.
inline ::testing::AssertionResult drawn_only_within(const display::Outcome& outcome, Area area, int only = -1) {
  for (int row = 0; row < display::screen_height; ++row)
    for (int column = 0; column < display::screen_width; ++column) {
      const int p = outcome.pixel(column, row);
      if (p == 0) continue;
      const bool inside =
          column >= area.first_column && column <= area.last_column && row >= area.first_row && row <= area.last_row;
      if (!inside || (only >= 0 && p != only))
        return ::testing::AssertionFailure() << "column " << column << ", row " << row << " has colour " << p;
    }
  return ::testing::AssertionSuccess();
}

inline long count_colour(const display::Outcome& outcome, int colour) {
  long n = 0;
  for (auto p : outcome.pixels) n += (p == colour);
  return n;
}

// An area that holds no pixel: a picture that "fills exactly" it leaves the
// whole screen 0.
inline constexpr Area nothing_drawn{0, -1, 0, -1};

// A headless run of a program and what a table of runs states of it: the
// polls and the waits (-1: not stated), pixels, and the picture it fills
// exactly (fills_exactly), if stated. Its name names the test.
struct StatedRun {
  const char* name;
  std::string keys;
  long polls = -1;
  int waits = -1;
  std::vector<StatedPixel> pixels;
  std::optional<Area> picture = std::nullopt;
};
inline void PrintTo(const StatedRun& run, std::ostream* os) { *os << run.name; }
inline std::string run_name(const ::testing::TestParamInfo<StatedRun>& info) { return info.param.name; }

// Runs the program with the run's keys; it ends with status 0 and as stated.
inline void expect_stated_run(const display::Program& program, const StatedRun& run) {
  const auto outcome = run_headless(program, run.keys);
  ASSERT_EQ(outcome.status, 0) << outcome.error;
  if (run.polls >= 0) {
    EXPECT_EQ(outcome.polls, run.polls);
  }
  if (run.waits >= 0) {
    EXPECT_EQ(outcome.waits, run.waits);
  }
  expect_stated_pixels(outcome, run.pixels);
  if (run.picture) {
    EXPECT_TRUE(fills_exactly(outcome, *run.picture));
  }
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
