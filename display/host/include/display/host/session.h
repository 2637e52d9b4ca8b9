// Running a program in-process: run_program (screen.h) is built on this;
// tests call run_session to run a whole program and look at its screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/core/palette.h"
#include "display/host/run_program.h"
#include "display/ports/port.h"
#include "display/screen.h"

namespace display {

namespace page {
class Page;
}  // namespace page

struct Outcome {
  int status = 0;     // the exit status
  int signal = 0;     // the signal (SIGINT, SIGTERM, SIGHUP) that ended the run, if one did
  std::string error;  // the message for stderr, if any: lines, no newline after the last
  // Files that could not be written, one line each, in the order they failed
  // (written to stderr before the error).
  std::vector<std::string> output_errors;
  Pixels pixels{};   // the graphics screen at the end
  std::string text;  // the text dump at the end
  bool text_mode = false;
  long long polls = 0;  // calls of poll_key
  int waits = 0;        // blocking waits begun: wait_keys and read_number calls
  int pixel(int column, int row) const { return pixels[row * screen_width + column]; }
};

// What a run knows of its program besides its name, (for tests) the port
// to open in place of the real one where the options ask for a window, and
// the page that asks after the run (display/host/page.h), if one does.
struct SessionSetup {
  std::string input;         // what it asks for and which keys it takes (About::input)
  std::string glosses;       // the meaning of its texts on the screen (About::glosses)
  std::string picture_keys;  // the keys that begin a picture (About::picture_keys)
  std::function<std::unique_ptr<Port>()> port;
  page::Page* page = nullptr;
};

// Runs the program as run_program would with these arguments (the program
// name not included) and returns what happened. Writes the files that the
// options ask for.
Outcome run_session(const std::vector<std::string>& args, const Program& program, const char* name,
                    const SessionSetup& setup = {});
// run_program (run_program.h) with what the run knows of its program.
int run_program(int argc, char** argv, const char* name, const Program& program, const SessionSetup& setup);

#if defined(_WIN32)
// A console event as Windows hands it over, on a thread of its own: Ctrl+C
// and Ctrl+Break stand for SIGINT, the console's close for SIGHUP, logoff
// and shutdown for SIGTERM (those three end the process once the run's files
// are written, as Windows allows no more). Nonzero: the event is taken.
int take_console_event(unsigned long event);
#endif

}  // namespace display
