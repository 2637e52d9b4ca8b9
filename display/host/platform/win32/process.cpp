// The process on Windows: its arguments in UTF-8 from the wide command line.
#include <string>
#include <vector>

#include "platform/win32/files.h"
#include "private/platform.h"

namespace display::detail {

char** arguments_in_utf8(int argc, char** argv) {
  static std::vector<std::string> arguments = utf8_arguments();
  static std::vector<char*> pointers;
  if (static_cast<int>(arguments.size()) != argc) return argv;
  if (pointers.empty()) {
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
  }
  return pointers.data();
}

// Windows gives a console program its three standard handles, open or not,
// and a file opened later never takes their place.
void open_missing_standard_streams() {}

// Windows has no such signal: a write to a reader that has gone fails.
void ignore_broken_pipes() {}

}  // namespace display::detail
