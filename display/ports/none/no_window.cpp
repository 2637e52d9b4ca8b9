// The port of a build without a window: every program still runs headless.
#include "display/ports/port.h"

namespace display {

bool port_available() { return false; }

std::unique_ptr<Port> open_port(const PortOptions&, std::string& error) {
  error = "this build has no window support; run with --headless";
  return nullptr;
}

}  // namespace display
