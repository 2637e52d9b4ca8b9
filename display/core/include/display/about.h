// What a program says of itself, in its own folder: --help and the manual
// page, the web page's list and the programs' list of the build show it.
#pragma once

#include <string>

namespace display {

struct About {
  const char* name;
  const char* draws = "";     // what it draws
  const char* input = "";     // what it asks for and which keys it takes
  const char* language = "";  // of its prompts and messages on the screen
  // The texts it prints on the screen in a language other than English,
  // with their English meaning: a line each, "TEXT = MEANING", TEXT as the
  // program prints it (a prompt's own closing " = " left out, so TEXT holds
  // no " = "). The window's Ctrl+H list, --help and the web page's text of
  // the screen show them.
  const char* glosses = "";
  // The keys that begin a picture, as key scripts name them, separated by
  // blanks ("F7 F9"): a window's Back (Ctrl+Z) runs the program again from
  // its start with the keys up to the one that began the picture before the
  // one shown. The start begins one too. Where the program then reads
  // numbers (a dialogue), the picture begins with the first key after them.
  const char* picture_keys = "";
  // One line each for a list of programs: what it draws, what it takes.
  const char* summary = "";
  const char* keys = "";
  // The keys a touch screen must offer besides "any key": "number" (digits,
  // '.', '-', 'E', Backspace and Enter for a number prompt), "function" (F2
  // to F10 and the arrows), separated by spaces.
  const char* screen_keys = "";
  // What to know of key scripts for this program, if anything: lines of
  // --help's section on key scripts, each indented by two blanks.
  const char* scripts = "";
  // Command lines that show the program at work, for --help's section
  // "Examples:" and the manual page's EXAMPLES: each a line at two blanks,
  // starting with the program's name, then what it does in lines at six.
  // Each runs as written (the install test runs them), its lines within 75
  // columns (the manual page sets them 5 further in).
  // --help adds the window's run, recording and replaying after them.
  const char* examples = "";
  // Run before anything else, with the process's environment: false, with
  // the reason, ends the process with status 2 before the program starts.
  bool (*check)(std::string& error) = nullptr;
};

}  // namespace display
