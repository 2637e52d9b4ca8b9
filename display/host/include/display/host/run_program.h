// Running a program as a process does: the options read from the command
// line, the program run, the exit status returned.
#pragma once

#include <functional>

#include "display/about.h"

namespace display {

// A program is a function run with the display set up (a test's lambda may
// capture what it draws with). run_program reads the platform options
// (--headless, --keys, --screenshot, --text-dump, ...), runs the program and
// returns the process exit status: 0 when it ends by itself, by a key or a
// closed window; 1 after a run-time error; 2 for a bad option or key script;
// 3 when a file (or --help's text on standard output) could not be written.
using Program = std::function<void()>;
int run_program(int argc, char** argv, const char* name, const Program& program);
// As above; --help tells what the program draws and takes.
int run_program(int argc, char** argv, const About& about, const Program& program);

}  // namespace display
