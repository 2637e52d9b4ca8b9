// How many worker threads the explorer starts: one for each processor the
// process may run on, or what the environment variable says.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "display/workers.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"

namespace {

using mandelbrot_explorer::workers_variable;

#if defined(_WIN32)
// The C library's own calls there (a value set empty is removed).
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif

#ifdef __linux__
TEST(WorkerCount, FollowsTheAffinityMask) {
  // Narrowed to one processor (as taskset -c does), the process has one
  // usable core, and the program's own thread colours the points.
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const int cpus = CPU_COUNT(&saved);
  EXPECT_EQ(display::usable_cores(), cpus);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(display::usable_cores(), 1);
  EXPECT_EQ(mandelbrot_explorer::default_workers(display::usable_cores()), 0);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}
#endif

struct Setting {
  const char* value;
  std::optional<int> workers;
};

class WorkersVariable : public testing::TestWithParam<Setting> {
 protected:
  void TearDown() override { unsetenv(workers_variable); }
};

TEST_P(WorkersVariable, SetsTheCountOrIsRefused) {
#if defined(_WIN32)
  if (*GetParam().value == '\0') GTEST_SKIP() << "no empty variables in this C library";
#endif
  setenv(workers_variable, GetParam().value, 1);
  std::string error;
  const std::optional<int> workers = mandelbrot_explorer::workers_from_environment(error);
  EXPECT_EQ(workers, GetParam().workers);
  if (!GetParam().workers) {
    EXPECT_EQ(error, std::string("bad MANDELBROT_EXPLORER_WORKERS \"") + GetParam().value +
                         "\" (expected a number of worker threads, 0 to 256)");
  }
}

INSTANTIATE_TEST_SUITE_P(Values, WorkersVariable,
                         testing::Values(Setting{"0", 0}, Setting{"1", 1}, Setting{"3", 3}, Setting{"256", 256},
                                         Setting{"257", std::nullopt}, Setting{"-1", std::nullopt},
                                         Setting{"", std::nullopt}, Setting{"4 ", std::nullopt},
                                         Setting{"+4", std::nullopt}, Setting{"many", std::nullopt},
                                         Setting{"99999999999", std::nullopt}));

// A bad value is shown as names are: control bytes as \xNN (an escape
// sequence says nothing to the terminal, a newline keeps the message one
// line), a long one cut with its length.
TEST(WorkersVariable, ABadValueIsShownSafely) {
  struct Case {
    std::string value, shown;
  };
  const Case cases[] = {
      {"\x1b[2J4", "\\x1b[2J4"},
      {"4\nmore", "4\\x0amore"},
      {"\x7f", "\\x7f"},
      {std::string(5000, '9'), std::string(200, '9') + "... (5000 bytes)"},
      // Cut where a character begins: "é" is two bytes, the 200th its first.
      {std::string(199, 'x') + "\xc3\xa9" + std::string(100, 'x'), std::string(199, 'x') + "... (301 bytes)"},
  };
  for (const Case& c : cases) {
    setenv(workers_variable, c.value.c_str(), 1);
    std::string error;
    EXPECT_FALSE(mandelbrot_explorer::workers_from_environment(error));
    EXPECT_EQ(error,
              "bad MANDELBROT_EXPLORER_WORKERS \"" + c.shown + "\" (expected a number of worker threads, 0 to 256)");
  }
  unsetenv(workers_variable);
}

TEST(WorkersVariable, UnsetMeansOnePerUsableCore) {
  unsetenv(workers_variable);
  std::string error;
  EXPECT_EQ(mandelbrot_explorer::workers_from_environment(error),
            mandelbrot_explorer::default_workers(display::usable_cores()));
}

}  // namespace
