// A whole headless run that also tells how often the program waited for keys
// or a typed number: each such wait writes one numbered screenshot, and the
// end of the program writes one more.
#pragma once

#include <filesystem>
#include <string>

#include "tests/program_run.h"

namespace testing_support {

struct CountedRun {
  display::Outcome outcome;
  int waits = 0;
};

inline CountedRun run_counting_waits(display::Program program, const std::string& keys, const std::string& name) {
  const auto shot = [&](int n) { return output_path(name + "-" + std::to_string(n) + ".png"); };
  for (int n = 1; std::filesystem::remove(shot(n)); ++n) {
  }
  CountedRun run;
  run.outcome = run_headless(program, keys, {"--screenshot", output_path(name + "-%d.png")});
  int shots = 0;
  while (std::filesystem::exists(shot(shots + 1))) ++shots;
  run.waits = shots - 1;
  return run;
}

}  // namespace testing_support
