// What a back end does: show the screen, hand over keys, sound a tone, say
// the window was closed. The pixels are decided in the library; a back end
// only copies them out, so a window and a screenshot cannot disagree.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "display/console.h"
#include "display/session.h"

namespace display {

// What to show: the graphics screen, or the 640 x 400 text screen.
struct Frame {
  const std::uint8_t* pixels;  // colour numbers, width x height
  int width;
  int height;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Takes pending events without blocking; appends typed keys in order.
  // Returns false once the window has been closed.
  virtual bool pump(std::deque<KeyString>& keys) = 0;
  // Blocks until an event arrives or timeout_ms passes, then pumps.
  virtual bool wait(std::deque<KeyString>& keys, int timeout_ms) = 0;
  virtual void present(const Frame& frame) = 0;
  // Sounds the tone and returns after duration_ms, keeping the window alive.
  // Returns false if the window was closed meanwhile.
  virtual bool tone(int hz, int duration_ms, std::deque<KeyString>& keys) = 0;
};

// Whether this build has the window back end.
bool window_available();
// The window back end, or nullptr with a one-line reason (no display, no
// window support in this build).
std::unique_ptr<Backend> make_window_backend(const char* title, const Options& options,
                                             std::string& error);

}  // namespace display
