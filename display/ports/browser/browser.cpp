// The browser port (WebAssembly in a web page): the screen on a canvas,
// keys from the page's key events, the tone through Web Audio.
//
// The program runs in the page's own thread, and its blocking waits and its
// polls must give the browser its turn: every call that waits here unwinds
// the program's stack to the browser and winds it back when the wait is over
// (emscripten's Asyncify), so the program's code stays as it is. While a
// program draws, it yields at most every few milliseconds; the page paints
// and takes key events meanwhile.
//
// The page's side (backend.js beside this file) keeps the canvas, the queue of key
// events and the request to stop; the calls below reach it through
// Module.screen.
#include <emscripten.h>

#include <memory>
#include <string>
#include <string_view>

#include "display/ports/port.h"
#include "display/ports/shown_frame.h"
#include "key_codes.h"

// clang-format off
EM_ASYNC_JS(void, browser_yield, (), {
  await Module.screen.yieldToBrowser();
});
EM_ASYNC_JS(void, browser_wait, (int timeout_ms), {
  await Module.screen.waitForKey(timeout_ms);
});
EM_JS(int, browser_take_event, (char* code, int code_size, char* key, int key_size), {
  return Module.screen.takeEvent(code, code_size, key, key_size);
});
// The next pointer action on the canvas, in screen pixels: 0 when there is
// none, else 1 + its PointerAction::Type; values: x, y, count, and 1 for
// the other button (a mouse's right one, a long press, two fingers' tap).
EM_JS(int, browser_take_pointer, (int* values), {
  const event = Module.screen.pointerEvents.shift();
  if (!event) return 0;
  HEAP32[values >> 2] = event.x;
  HEAP32[(values >> 2) + 1] = event.y;
  HEAP32[(values >> 2) + 2] = event.count;
  HEAP32[(values >> 2) + 3] = event.secondary ? 1 : 0;
  return event.type;
});
// The rows first to last of a frame that has the size of the one before
// (all of them when it has not).
EM_JS(void, browser_present, (const unsigned char* pixels, int width, int height, int first, int last), {
  Module.screen.present(pixels, width, height, first, last);
});
EM_JS(void, browser_tone, (int hz, int duration_ms), {
  Module.screen.tone(hz, duration_ms);
});
EM_JS(int, browser_stop_requested, (), {
  return Module.screen.stopRequested ? 1 : 0;
});
EM_JS(void, browser_opened, (const char* title), {
  Module.screen.opened(UTF8ToString(title));
});
EM_JS(void, browser_title, (const char* title), {
  Module.screen.title(UTF8ToString(title));
});
// clang-format on

namespace display {

namespace {

class BrowserCanvas final : public Port {
 public:
  explicit BrowserCanvas(const std::string& title) { browser_opened(title.c_str()); }

  // The browser has its turn every few milliseconds while a program runs:
  // short enough for a smooth picture, long enough to cost little; the
  // screen, when it changed, is shown at each turn. A program that only
  // polls for the keyboard waits for the browser's events between polls,
  // a moment each, from a tenth of a second on: every poll the program makes
  // before it idles is one that a link of the session replays.
  PortCadence cadence() const override { return {8, 0, true, true, 100}; }

  bool events(PortEvents& events) override {
    browser_yield();
    take_events(events);
    return !browser_stop_requested();
  }

  bool wait(PortEvents& events, int timeout_ms) override {
    const std::size_t before = events.keys.size() + events.pointer.size();
    take_events(events);
    if (events.keys.size() + events.pointer.size() == before && !browser_stop_requested()) {
      browser_wait(timeout_ms);
      take_events(events);
    }
    return !browser_stop_requested();
  }

  // Only the band of rows that changed goes to the canvas: a whole frame
  // is a loop over 307,200 pixels on the page and a canvas to paint anew,
  // milliseconds each in some engines, where one pass of the explorer
  // changes a row of blocks at a time.
  void present(const Frame& frame) override {
    const ShownFrame::Rows rows = shown_.take(frame);
    if (rows.first > rows.last) return;
    browser_present(shown_.pixels(), frame.width, frame.height, rows.first, rows.last);
  }

  // Sound or no sound (a page may not play sound before the user's first
  // key): the host keeps the time.
  void tone(int hz, int duration_ms) override { browser_tone(hz, duration_ms); }

  // The window's title (the program's name, paused, the pace): the page
  // shows it beside the canvas.
  void set_title(const std::string& title) override { browser_title(title.c_str()); }
  // The page says what goes on beside its canvas: no marks over it.
  bool shows_marks() const override { return false; }

 private:
  void take_events(PortEvents& events) {
    int values[4];
    for (int type; (type = browser_take_pointer(values)) != 0;) {
      events.activity = true;
      if (type == 1) events.clicked = true;
      events.pointer.push_back(
          {static_cast<PointerAction::Type>(type - 1), values[0], values[1], values[2], values[3] != 0});
    }
    char code[32], key[8];
    for (;;) {
      const int flags = browser_take_event(code, sizeof code, key, sizeof key);
      if (flags == 0) break;
      events.activity = true;
      const bool num_lock = flags & 2, control = flags & 4, alt = flags & 8, shift = flags & 16;
      events.keys.push_back(KeyInput::pressed(browser_keys::pc_key_of(code), control, alt, shift, num_lock));
      // What the key typed: its text when that is one character ("Enter",
      // "ArrowUp" and the like name keys that type none), and none with
      // Control or Alt held.
      const std::string_view text = key;
      if (!control && !alt && text.size() == 1) events.keys.push_back(KeyInput::typed(std::string(text)));
    }
  }

  ShownFrame shown_;  // the frame on the canvas
};

}  // namespace

bool port_available() { return true; }

std::unique_ptr<Port> open_port(const PortOptions& options, std::string&) {
  return std::make_unique<BrowserCanvas>(options.title);
}

}  // namespace display
