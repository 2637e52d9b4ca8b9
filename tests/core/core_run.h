// Running a program on the core alone, with a host that shows nothing,
// writes nothing and types nothing: the core's drawing, text and keys seen
// without the real host's options, files or window. A wait that finds the
// script run out ends the program, as a headless run does. What the run
// leaves is given in the real host's Outcome, so that the tests' helpers
// (tests/program_run.h) read it as they read a whole run's.
#pragma once

#include <string>
#include <utility>

#include "display/core/key_script.h"
#include "display/core/run.h"
#include "display/host/session.h"
#include "display/numbers/faults.h"

namespace testing_support {

class QuietHost final : public display::core::Host {
 public:
  int frame_due(bool) override { return 1 << 30; }
  void polled(long long) override {}
  void wait_begins() override {}
  void key_taken(display::KeyString, long long) override {}
  void wait_for_typed() override { throw display::core::ProgramEnd{}; }
  void tone(int, int) override {}
};

inline display::Outcome run_on_core(const display::Program& program, const std::string& keys = "") {
  namespace core = display::core;
  std::string error;
  core::RunSettings settings;
  settings.script = display::parse_key_script(keys, error).value();
  QuietHost host;
  display::Outcome outcome;
  core::begin_run(host, std::move(settings));
  // Each run starts with no fault raised and leaves none behind, as a
  // session's does: a NaN one test plots must not end the next one's run.
  display::faults::clear();
  try {
    program();
  } catch (const core::ProgramEnd&) {
  } catch (const core::RunTimeError& e) {
    outcome.status = 1;
    outcome.error = "run-time error: " + e.message;
  }
  outcome.pixels = core::pixels();
  outcome.text = core::text_dump();
  outcome.text_mode = core::text_mode();
  outcome.polls = core::polls();
  outcome.waits = core::waits();
  core::end_run();
  display::faults::clear();
  return outcome;
}

}  // namespace testing_support
