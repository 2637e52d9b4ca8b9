// The Win32 side of the Windows window, as a handful of plain functions: a
// window whose client area shows a frame of colour numbers at a whole
// factor, centred on black; the window's messages as plain events; a wait;
// a tone through waveOut; the window's end. What the window does with the
// events (its keys, pace, pause and the rest) is the host's.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace display::win32 {

struct Surface;  // the window and what it shows

struct SurfaceDeleter {
  void operator()(Surface* surface) const;
};
using SurfaceHandle = std::unique_ptr<Surface, SurfaceDeleter>;

// What the window's messages say, in order.
struct Event {
  // press, release: a mouse button (press of the left one: how many presses
  // in quick succession it ends); move: the pointer with the left button
  // held; wheel: whole notches away from the user (> 0) or towards (< 0).
  enum class Kind { key, text, press, move, release, wheel, closed } kind;
  enum class Button { left, right, middle };
  long long l_param = 0;  // key: the message's lParam (scan code, extended bit)
  unsigned virtual_key = 0;
  bool ctrl = false, alt = false, shift = false, num_lock = false, repeat = false;
  char32_t character = 0;  // text: the character typed
  // press, move, release: where, in pixels of the frame shown (which the
  // text screen's 640 x 400 places in the middle of the 640 x 480 one's
  // place); the window's pixels outside it give columns or rows outside.
  int x = 0, y = 0;
  Button button = Button::left;
  int count = 0;  // press: the presses; wheel: the notches
};

// Opens the window, its client area width x height times `scale` (0: the
// largest whole factor that fits the desktop, at most 2; a factor too large
// is cut down with a note on stderr), or returns null with a one-line reason.
SurfaceHandle open_surface(const std::string& title, int scale, bool fullscreen, int width, int height,
                           std::string& error);

// Shows width x height colour numbers (the rows first..last changed since
// the frame before; the whole when the size changes).
void present_frame(Surface& surface, const std::uint8_t* pixels, int width, int height, int first, int last);

// Takes the window's messages without blocking; their events are appended.
void take_events(Surface& surface, std::deque<Event>& events);
// Sleeps until a message arrives or timeout_ms have passed.
void wait_events(Surface& surface, int timeout_ms);

// Starts a square-wave tone of `hz` for duration_ms on the default sound
// device, returning at once (silently nothing without one); stop_tone
// breaks it off.
void sound_tone(Surface& surface, int hz, int duration_ms);
void stop_tone(Surface& surface);

void set_title(Surface& surface, const std::string& title);
// Puts the text (UTF-8) on the clipboard; false when the clipboard refuses.
bool set_clipboard(Surface& surface, const std::string& text);
void set_fullscreen(Surface& surface, bool on);

// Milliseconds since some fixed point (the window's clock).
std::uint64_t now_ms();

}  // namespace display::win32
