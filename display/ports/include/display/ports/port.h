// What a port does: open a surface (open_port), present a frame, hand over
// events, wait for them, sound a tone, and close (its destructor). No
// policy: how often to look, pacing, pause, the idle rule, the window's own
// keys and messages and the held final screen are the host's, the same for
// every port. The pixels are decided in the core; a port only copies them
// out, so a window and a screenshot cannot disagree.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/core/frame.h"
#include "display/scan_codes.h"

namespace display {

struct PortOptions {
  std::string title;
  int scale = 0;  // 0: the largest whole factor that fits, at most 2
  bool fullscreen = false;
};

// The main button of the pointer (a mouse's left button, a finger), or the
// wheel, in screen pixels (column, row of the frame shown); what it means is
// the host's.
struct PointerAction {
  enum class Type { press, move, release, wheel };
  Type type = Type::press;
  int x = 0, y = 0;
  // press: how many presses in quick succession this one ends (2 for the
  // second of a double click); wheel: notches away from the user (> 0) or
  // towards (< 0).
  int count = 0;
  // press, release: of the other button (a mouse's right button) instead;
  // a port without one never sets it.
  bool secondary = false;
};

// A key pressed, or text typed, as the port met them; what they mean (the
// program's keys, the window's own) is the host's.
struct KeyInput {
  enum class Type { press, text };
  Type type = Type::press;
  // press: the key's PC scan code (pc_key in display/scan_codes.h; 0 for a
  // key with none there), the modifiers held, the state of Num Lock, and
  // whether the key is held down (a port that cannot tell never says so).
  int code = 0;
  bool ctrl = false, alt = false, shift = false, num_lock = false, repeat = false;
  std::string text;  // text: what was typed, UTF-8

  static KeyInput pressed(int code, bool ctrl, bool alt, bool shift, bool num_lock, bool repeat = false) {
    KeyInput input;
    input.code = code;
    input.ctrl = ctrl;
    input.alt = alt;
    input.shift = shift;
    input.num_lock = num_lock;
    input.repeat = repeat;
    return input;
  }
  static KeyInput typed(std::string text) {
    KeyInput input;
    input.type = Type::text;
    input.text = std::move(text);
    return input;
  }
};

// What happened since the port was last asked.
struct PortEvents {
  std::vector<KeyInput> keys;          // presses and text, in order
  std::vector<PointerAction> pointer;  // in order
  // Where the pointer went over the frame shown, with or without a button
  // (its last place), or that it left the window: for the window's marks
  // alone, no event (a port without them never sets them).
  bool pointer_moved = false, pointer_left = false;
  int pointer_x = 0, pointer_y = 0;
  bool clicked = false;   // a mouse button went down
  bool activity = false;  // any event at all (a key, a click, the window moved)
};

// How often the host looks at a port: a browser must be given its turn
// less often than a desktop window can take its events.
struct PortCadence {
  int events_every_ms = 1;          // take events at most this often while a program runs
  int present_every_ms = 16;        // show a changed screen at most this often, at a take of events
  bool idle_sleep = true;           // a program that only polls waits for events between polls (see the host)
  bool idle_waits = false;          // ... a moment only (a port that must have its turn)
  int quiet_ms_before_idle = 1000;  // ... once this long has passed with nothing drawn and no event
};

class Port {
 public:
  virtual ~Port() = default;
  virtual PortCadence cadence() const = 0;
  // Shows the frame (the whole of it, or what changed since the last one).
  virtual void present(const Frame& frame) = 0;
  // Takes pending events without blocking. False once the window is closed.
  virtual bool events(PortEvents& events) = 0;
  // Blocks until an event arrives or timeout_ms passes, then takes events.
  virtual bool wait(PortEvents& events, int timeout_ms) = 0;
  // Starts a tone of `hz` for duration_ms (the host keeps the time).
  virtual void tone(int hz, int duration_ms) = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void set_fullscreen(bool) {}
  // Puts the text (UTF-8) on the system's clipboard; false where there is
  // none, or it refused.
  virtual bool set_clipboard(const std::string&) { return false; }
  // Whether the host draws its marks over the frames it presents (messages,
  // the text cursor, the box being dragged, the list of keys); a page that
  // says what goes on beside its canvas, and has no window keys, does not
  // want them.
  virtual bool shows_marks() const { return true; }
  // Why the window went away when no one closed it (the connection to the
  // display was lost), or empty.
  virtual std::string lost() const { return {}; }
};

// Whether this build has a port that opens a window.
bool port_available();
// The port's surface, or nullptr with a one-line reason (no display, no
// window support in this build).
std::unique_ptr<Port> open_port(const PortOptions& options, std::string& error);

}  // namespace display
