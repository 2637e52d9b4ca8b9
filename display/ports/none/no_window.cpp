// Built when the window back end is not: every program still runs headless.
#include "display/port.h"

namespace display {

bool window_available() { return false; }

std::unique_ptr<Backend> make_window_backend(const WindowOptions&, std::string& error) {
  error = "this build has no window support; run with --headless";
  return nullptr;
}

}  // namespace display
