// What a back end does: show the screen, hand over keys, sound a tone, say
// the window was closed. The pixels are decided in the library; a back end
// only copies them out, so a window and a screenshot cannot disagree.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "display/key_string.h"

namespace display {

// What to show: colour numbers, width x height (the 640 x 480 graphics
// screen, or the 640 x 400 text screen).
struct Frame {
  const std::uint8_t* pixels;
  int width;
  int height;
};

struct WindowOptions {
  std::string title;
  int scale = 0;  // 0: the largest whole factor that fits, at most 2
  bool fullscreen = false;
  long pace = 0;  // display calls a second at the start; 0: full speed
};

// What the back end wants done now (take its events, show the screen), and
// after how many more polls and drawing calls it wants to be asked again.
struct ServiceDue {
  bool pump = false;
  bool present = false;
  int ask_again_after = 1;
  // A slowed or paused window holds the program this many milliseconds
  // (showing the screen, taking events), then is asked again.
  int hold_ms = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Asked at the first key poll or drawing or printing call, then as often
  // as it says: the back end decides itself how often its events are taken
  // and the screen (when it changed since it was last presented) is shown,
  // so that polling and drawing stay cheap and the window stays alive.
  virtual ServiceDue due(bool screen_changed) = 0;
  // Takes pending events without blocking; appends typed keys in order.
  // Returns false once the window has been closed.
  virtual bool pump(std::deque<KeyString>& keys) = 0;
  // Blocks until an event arrives or timeout_ms passes, then pumps.
  virtual bool wait(std::deque<KeyString>& keys, int timeout_ms) = 0;
  virtual void present(const Frame& frame) = 0;
  // Sounds the tone and returns after duration_ms, keeping the window alive.
  // Returns false if the window was closed meanwhile.
  virtual bool tone(int hz, int duration_ms, std::deque<KeyString>& keys) = 0;
  // The program has ended by itself with a screen the user has not had a
  // chance to look at: keeps it shown, the title saying so, until a key, a
  // click or the window's close.
  // `stop` says when to give up early (the run was asked to end by a signal).
  virtual void hold_final_screen(bool (*stop)()) = 0;
  // Why the window went away when no one closed it (the connection to the
  // display was lost), or empty.
  virtual std::string lost() const { return {}; }
  // Whether the keyboard takes over once a key script has run out, as in a
  // window; otherwise the program ends there as it does headless.
  virtual bool keyboard_after_script() const { return true; }
};

// Draws lines of text in a framed box in the middle of a frame of colour
// numbers: a window's own messages over the screen, never on the program's.
void draw_text_box(std::uint8_t* pixels, int width, int height, const std::vector<std::string>& lines);

// Whether this build has the window back end.
bool window_available();
// The window back end, or nullptr with a one-line reason (no display, no
// window support in this build).
std::unique_ptr<Backend> make_window_backend(const WindowOptions& options, std::string& error);

}  // namespace display
