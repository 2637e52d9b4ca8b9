// The window module's one entry point, looked up by window_module.cpp when a
// program opens its window. Everything else in the module stays hidden, so
// the module's own open_port is the one called here.
#include "display/ports/port.h"
#include "window_module.h"

extern "C" __attribute__((visibility("default"))) display::Port* WINDOW_MODULE_ENTRY(
    const display::PortOptions& options, std::string& error) {
  return display::open_port(options, error).release();
}
