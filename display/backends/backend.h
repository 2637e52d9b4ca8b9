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

// The standard 16-colour palette as 0xRRGGBB, in colour-number order.
inline constexpr std::uint32_t palette_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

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
std::unique_ptr<Backend> make_window_backend(const char* title, const Options& options, std::string& error);

}  // namespace display
