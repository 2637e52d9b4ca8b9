// The browser back end (WebAssembly in a web page): the screen on a canvas,
// keys from the page's key events, the tone through Web Audio.
//
// The program runs in the page's own thread, and its blocking waits and its
// polls must give the browser its turn: every call that waits here unwinds
// the program's stack to the browser and winds it back when the wait is over
// (emscripten's Asyncify), so the program's code stays as it is. While a
// program draws, it yields at most every few milliseconds; the page paints
// and takes key events meanwhile.
//
// The page's side (web/backend.js) keeps the canvas, the queue of key
// events and the request to stop; the calls below reach it through
// Module.screen.
#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <string>

#include "display/port.h"
#include "display/ports/browser.h"
#include "display/ports/key_mapping.h"
#include "private/state.h"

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
EM_JS(void, browser_present, (const unsigned char* pixels, int width, int height), {
  Module.screen.present(pixels, width, height);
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
// clang-format on

namespace display {

namespace {

// How long a program may run before it lets the browser paint and take
// keys: short enough for a smooth picture, long enough to cost little. The
// clock is read every 64th poll or drawing call.
constexpr double yield_every_ms = 8;
constexpr int calls_between_looks = 64;

bool keyboard_after_script_ = true;
long long polls_at_last_drawing = 0;
bool waiting = false;

class BrowserCanvas final : public Backend {
 public:
  explicit BrowserCanvas(const std::string& title) {
    browser_opened(title.c_str());
    last_yield_ = emscripten_get_now();
    polls_at_last_drawing = 0;
    waiting = false;
  }

  // The screen is shown, and the browser has its turn, every few
  // milliseconds while a program runs.
  ServiceDue due(bool screen_changed) override {
    if (screen_changed) polls_at_last_drawing = detail::state().polls;
    if (emscripten_get_now() - last_yield_ < yield_every_ms) return {false, false, calls_between_looks};
    return {true, screen_changed, calls_between_looks};
  }

  bool pump(std::deque<KeyString>& keys) override {
    browser_yield();
    last_yield_ = emscripten_get_now();
    take_events(keys);
    return !browser_stop_requested();
  }

  bool wait(std::deque<KeyString>& keys, int timeout_ms) override {
    const std::size_t before = keys.size();
    take_events(keys);
    if (keys.size() == before && !browser_stop_requested()) {
      waiting = true;
      browser_wait(timeout_ms);
      waiting = false;
      last_yield_ = emscripten_get_now();
      take_events(keys);
    }
    return !browser_stop_requested();
  }

  void present(const Frame& frame) override { browser_present(frame.pixels, frame.width, frame.height); }

  bool tone(int hz, int duration_ms, std::deque<KeyString>& keys) override {
    const double start = emscripten_get_now();
    browser_tone(hz, duration_ms);
    // Timed by the clock, sound or no sound (a page may not play sound
    // before the user's first key), taking keys meanwhile.
    for (;;) {
      const double left = duration_ms - (emscripten_get_now() - start);
      if (left <= 0) return true;
      browser_wait(left < 16 ? static_cast<int>(left) + 1 : 16);
      last_yield_ = emscripten_get_now();
      take_events(keys);
      if (browser_stop_requested()) return false;
    }
  }

  // The page keeps showing the canvas after the program, and says that it
  // has ended: nothing to wait for.
  void hold_final_screen(bool (*)()) override {}

  bool keyboard_after_script() const override { return keyboard_after_script_; }

 private:
  void take_events(std::deque<KeyString>& keys) {
    char code[32], key[8];
    for (;;) {
      const int flags = browser_take_event(code, sizeof code, key, sizeof key);
      if (flags == 0) break;
      // A key typed: the program is not settled until it has had its turn.
      polls_at_last_drawing = detail::state().polls;
      const bool num_lock = flags & 2, control = flags & 4;
      const KeyString pressed = key_mapping::key_for_scancode(key_mapping::scancode_for_dom_code(code), num_lock);
      if (!pressed.empty()) {
        keys.push_back(pressed);
      } else if (!control) {
        // One character: the key's text ("Enter", "ArrowUp" and the like
        // name keys that type none).
        const std::string_view text = key;
        if (text.size() == 1) key_mapping::keys_for_text(text, keys);
      }
    }
  }

  double last_yield_ = 0;
};

}  // namespace

namespace browser {

void set_keyboard_after_script(bool takes_over) { keyboard_after_script_ = takes_over; }

bool settled() {
  const detail::State& s = detail::state();
  return waiting || s.polls - polls_at_last_drawing >= detail::idle_poll_limit;
}

long long polls() { return detail::state().polls; }

std::string recorded() {
  // The recording is written as the keys come: its file holds them all.
  std::ifstream in(detail::state().record_path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace browser

bool window_available() { return true; }

std::unique_ptr<Backend> make_window_backend(const WindowOptions& options, std::string&) {
  return std::make_unique<BrowserCanvas>(options.title);
}

}  // namespace display
