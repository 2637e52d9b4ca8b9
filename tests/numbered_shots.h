// Whether a run waited: with a numbered screenshot pattern, a run writes one
// picture each time it waits for a key or a typed number, and one at the end.
#pragma once

#include <filesystem>
#include <string>

#include "tests/program_run.h"

namespace testing_support {

// The pattern for a run's numbered screenshots, with no stale files left.
inline std::string fresh_shot_pattern(const std::string& stem) {
  for (int n = 1; n <= 9; ++n) std::filesystem::remove(output_path(stem + "-" + std::to_string(n) + ".png"));
  return output_path(stem + "-%d.png");
}

// How many numbered screenshots the run wrote.
inline int shots_written(const std::string& stem) {
  int n = 0;
  while (std::filesystem::exists(output_path(stem + "-" + std::to_string(n + 1) + ".png"))) ++n;
  return n;
}

}  // namespace testing_support
