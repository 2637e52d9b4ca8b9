// The window module's one entry point, looked up by window_module.cpp when a
// program opens its window. Everything else in the module stays hidden, so
// the module's own make_window_backend is the one called here.
#include "display/port.h"
#include "window_module.h"

extern "C" __attribute__((visibility("default"))) display::Backend* WINDOW_MODULE_ENTRY(
    const display::WindowOptions& options, std::string& error) {
  return display::make_window_backend(options, error).release();
}
