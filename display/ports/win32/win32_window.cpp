// The window back end on Windows: the Win32 surface (win32_surface.h) with
// the window's policy as the SDL window has it: the window's own keys
// (pause, pace, fullscreen, save the screen, the list of keys), the pace
// and the idle rule, the held final screen, and the title saying what the
// window is doing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "display/backends/backend.h"
#include "display/backends/key_mapping.h"
#include "display/faults.h"
#include "display/ports/win32/scan_code_mapping.h"
#include "display/ports/win32/win32_surface.h"
#include "display/private/files_win32.h"
#include "display/private/png.h"
#include "display/screen.h"

namespace display {

namespace {

// Win32's virtual key of Pause, which has no scan code of its own.
constexpr unsigned virtual_key_pause = 0x13;

// The paces that the slower and faster keys step through, in display calls
// a second; beyond the last comes full speed.
constexpr long paces[] = {1000, 3000, 10000, 30000, 100000, 300000, 1000000};

const std::vector<std::string> help_lines = {
    "The window's keys",
    "",
    "Pause, Ctrl+P    pause, go on",
    "Ctrl+-, Ctrl+=   slower, faster",
    "Ctrl+0           full speed",
    "Alt+Enter        fullscreen on, off",
    "Ctrl+S           save the screen as PNG",
    "Ctrl+H           hide this list",
};

using key_mapping::WindowKey;

// Events and pictures meet here. take() drains the surface's events through handle(), which either
// acts on the window's own keys or appends program keys to the caller's queue; show() keeps the
// last frame in shown_ and sends changed rows to the surface. service_window() asks due() first,
// then pumps, presents or waits as the answer says. open() must have succeeded before any other
// call, since the rest dereference surface_ unchecked.
class Win32Window final : public Backend {
 public:
  bool open(const WindowOptions& options, std::string& error) {
    name_ = options.title;
    pace_ = options.pace;
    surface_ =
        win32::open_surface(options.title, options.scale, options.fullscreen, screen_width, screen_height, error);
    if (!surface_) return false;
    // Needs both surface_ and pace_ set: it writes to the surface, and a starting pace is part of
    // the title.
    show_title();
    return true;
  }

  // As the SDL window: looked at about once a millisecond (the clock read
  // at every 64th call), redrawn at most every 16 ms; a program that only
  // polls sleeps about a millisecond a poll once a tenth of a second has
  // passed with nothing drawn and no event.
  ServiceDue due(bool screen_changed) override {
    constexpr int calls_between_looks = 64;
    constexpr long quiet_calls_before_idle = 4096;
    constexpr auto quiet_time_before_idle = std::chrono::milliseconds(100);
    // Credits the calls granted by the previous answer: after a return of 64, the next look adds
    // 64. The first look adds 0.
    calls_ += calls_asked_after_;
    const auto now = Clock::now();
    if (screen_changed || events_met_) {
      events_met_ = false;
      quiet_calls_ = 0;
      quiet_since_ = now;
    } else {
      quiet_calls_ += calls_asked_after_;
    }
    calls_asked_after_ = calls_between_looks;
    if (const int hold_ms = pace_hold_ms(now); hold_ms > 0) {
      // The caller waits and asks again with no program call in between, so a held look must add
      // nothing to calls_ or the pace would run ahead of the program.
      calls_asked_after_ = 0;
      return {false, false, calls_between_looks, hold_ms};
    }
    // Both limits must be met: 4096 calls are 64 quiet looks of 64 calls, which a fast loop passes
    // long before 100 ms are over. A changed screen has just reset quiet_calls_, so no undrawn
    // picture is pending here.
    if (quiet_calls_ >= quiet_calls_before_idle && now - quiet_since_ >= quiet_time_before_idle) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      last_pump_ = Clock::now();
      // From now on every call is looked at, and so sleeps, until an event or a drawing resets the
      // quiet count.
      calls_asked_after_ = 1;
      return {true, false, 1};
    }
    if (now - last_pump_ < std::chrono::milliseconds(1)) return {false, false, calls_between_looks};
    last_pump_ = now;
    // A change refused because 16 ms have not passed is not lost: the caller's dirty flag stays
    // set until it presents, so a later look draws it.
    return {true, screen_changed && now - last_present_ >= std::chrono::milliseconds(16), calls_between_looks};
  }

  // False means closed, and stays so on later calls without touching the surface. Keys are
  // appended, never cleared.
  bool pump(std::deque<KeyString>& keys) override {
    if (closed_) return false;
    take(keys);
    return !closed_;
  }

  // True covers both a new key and a timeout; only a closed window gives false. Events are taken
  // before the clock is checked, so a timeout of zero or less still collects what is pending.
  bool wait(std::deque<KeyString>& keys, int timeout_ms) override {
    const std::uint64_t until = win32::now_ms() + static_cast<std::uint64_t>(std::max(timeout_ms, 0));
    // The queue may already hold keys, as when tone() passes the same one repeatedly, so only
    // growth counts as a new key.
    const std::size_t before = keys.size();
    while (!closed_) {
      take(keys);
      const std::uint64_t now = win32::now_ms();
      if (closed_ || keys.size() > before || now >= until) break;
      // The break above guarantees now < until, so the unsigned difference cannot wrap. Slices of
      // at most 16 ms let a title message expire during a long wait.
      win32::wait_events(*surface_, static_cast<int>(std::min<std::uint64_t>(until - now, 16)));
    }
    return !closed_;
  }

  void present(const Frame& frame) override {
    show(frame);
    last_present_ = Clock::now();
  }

  bool tone(int hz, int duration_ms, std::deque<KeyString>& keys) override {
    const std::uint64_t start = win32::now_ms();
    win32::sound_tone(*surface_, hz, duration_ms);
    // Timed by the clock, sound or no sound; the window lives meanwhile.
    for (;;) {
      const std::uint64_t elapsed = win32::now_ms() - start;
      if (elapsed >= static_cast<std::uint64_t>(duration_ms)) return true;
      // A key makes wait() return early but does not shorten the tone: the loop goes round until
      // the duration is over. Only closing the window cuts it off.
      if (!wait(keys, std::min<int>(16, duration_ms - static_cast<int>(elapsed)))) {
        win32::stop_tone(*surface_);
        return false;
      }
    }
  }

  void hold_final_screen(bool (*stop)()) override {
    ended_ = true;
    paused_ = false;
    show_title();
    // Forgets clicks made while the program ran, which would otherwise end the hold at once.
    clicked_ = false;
    std::deque<KeyString> keys;
    // The window's own keys never reach the queue, so saving the screen or showing the list does
    // not end the hold. stop() is asked again at least about every 16 ms.
    while (keys.empty() && !clicked_ && !stop() && wait(keys, 16)) {
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  void take(std::deque<KeyString>& keys) {
    std::deque<win32::Event> events;
    win32::take_events(*surface_, events);
    for (const win32::Event& event : events) handle(event, keys);
    // Messages expire only here, so the title goes back at the first look after the time is up.
    if (!flash_.empty() && win32::now_ms() >= flash_until_) {
      flash_.clear();
      show_title();
    }
  }

  void handle(const win32::Event& event, std::deque<KeyString>& keys) {
    events_met_ = true;
    switch (event.kind) {
      case win32::Event::Kind::closed: closed_ = true; break;
      case win32::Event::Kind::click: clicked_ = true; break;
      case win32::Event::Kind::key: {
        const int scancode = win32_keys::scancode_of(win32_keys::pc_key_of(event.l_param));
        const WindowKey own = event.virtual_key == virtual_key_pause
                                  ? WindowKey::pause
                                  : key_mapping::window_key(scancode, event.ctrl, event.alt);
        // A key of the window's own may type a character too: dropped with it.
        swallow_text_ = own != WindowKey::none;
        if (own != WindowKey::none) {
          // A held key repeats only for the paces; repeating a toggle such as pause or fullscreen
          // would flip it back and forth.
          if (!event.repeat || own == WindowKey::slower || own == WindowKey::faster) act(own);
          break;
        }
        const KeyString key = key_mapping::key_for_scancode(scancode, event.num_lock);
        if (!key.empty()) keys.push_back(key);
        break;
      }
      case win32::Event::Kind::text:
        if (swallow_text_) {
          swallow_text_ = false;
          break;
        }
        // Printable ASCII only; a control character such as 13 is dropped here.
        if (event.character >= 32 && event.character <= 126)
          key_mapping::keys_for_text(std::string(1, static_cast<char>(event.character)), keys);
        break;
    }
  }

  // Milliseconds to hold the program, 0 for none and never over 16, so that the caller keeps
  // serving the window. At 1000 calls/s, 64 counted calls are due at 64 ms; if 10 ms have passed,
  // 54 remain, and the answer is 16.
  int pace_hold_ms(Clock::time_point now) {
    if (paused_) return 16;
    if (pace_ == 0) return 0;
    const auto due = pace_since_ + std::chrono::microseconds((calls_ - pace_since_calls_) * 1000000 / pace_);
    // A program over 100 ms behind starts a new count instead of rushing through the calls it
    // missed.
    if (pace_restart_ || now > due + std::chrono::milliseconds(100)) {
      pace_restart_ = false;
      pace_since_calls_ = calls_;
      pace_since_ = now;
      return 0;
    }
    if (now >= due) return 0;
    // The added 1 makes up for truncation: 0.4 ms left would otherwise give 0 and let the program
    // go early.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
    return static_cast<int>(std::min<long long>(wait, 16));
  }

  void act(WindowKey key) {
    switch (key) {
      case WindowKey::pause:
        paused_ = !paused_;
        // The time spent paused must not count as lateness, so the pace is counted anew.
        pace_restart_ = true;
        break;
      case WindowKey::slower: {
        // The paces ascend, so the last one below the present pace wins: 30000 goes to 10000. Full
        // speed steps down to 1000000, and 1000 stays.
        long slower = pace_ == 0 ? std::end(paces)[-1] : paces[0];
        for (const long pace : paces)
          if (pace_ != 0 && pace < pace_) slower = pace;
        pace_ = slower;
        // Calls counted at the old pace would be charged at the new one: 30000 calls, one second's
        // worth at 30000, would be due only after 30 seconds at 1000.
        pace_restart_ = true;
        break;
      }
      case WindowKey::faster: {
        // The first pace above the present one is taken; past 1000000 none is found and 0, full
        // speed, remains.
        long faster = 0;
        for (const long pace : paces)
          if (pace_ != 0 && pace > pace_ && faster == 0) faster = pace;
        pace_ = faster;
        pace_restart_ = true;
        break;
      }
      case WindowKey::full_speed:
        pace_ = 0;
        paused_ = false;
        break;
      case WindowKey::fullscreen: win32::toggle_fullscreen(*surface_); break;
      case WindowKey::save_screen: save_screen(); break;
      case WindowKey::help:
        help_ = !help_;
        redraw();
        break;
      case WindowKey::none: break;
    }
    show_title();
  }

  void show(const Frame& frame) {
    const std::size_t size = static_cast<std::size_t>(frame.width) * frame.height;
    // The first frame always comes this way, as the shown size starts at 0 by 0.
    if (frame.width != shown_width_ || frame.height != shown_height_) {
      shown_.assign(frame.pixels, frame.pixels + size);
      shown_width_ = frame.width;
      shown_height_ = frame.height;
      redraw();
      return;
    }
    int first = 0, last = frame.height - 1;
    const auto row_differs = [&](int row) {
      const std::size_t at = static_cast<std::size_t>(row) * frame.width;
      return !std::equal(frame.pixels + at, frame.pixels + at + frame.width, shown_.data() + at);
    };
    while (first <= last && !row_differs(first)) ++first;
    // An unchanged frame sends nothing. Past this point row first differs, which is what stops the
    // search from below.
    if (first > last) return;
    while (!row_differs(last)) --last;
    std::copy(frame.pixels + static_cast<std::size_t>(first) * frame.width,
              frame.pixels + static_cast<std::size_t>(last + 1) * frame.width,
              shown_.data() + static_cast<std::size_t>(first) * frame.width);
    // The box covers part of the picture, so sending bare rows from shown_ would wipe pieces of
    // it.
    if (help_) {
      redraw();
      return;
    }
    win32::present_frame(*surface_, shown_.data(), shown_width_, shown_height_, first, last);
  }

  // The whole frame, with the list of keys over it when it is shown.
  void redraw() {
    // Before the first frame there is nothing to draw; a list switched on by then appears with
    // that frame.
    if (shown_height_ == 0) return;
    const std::uint8_t* pixels = shown_.data();
    if (help_) {
      // The box goes on a copy: shown_ must stay the program's own picture, as show() compares
      // against it and save_screen() writes it.
      with_help_ = shown_;
      draw_text_box(with_help_.data(), shown_width_, shown_height_, help_lines);
      pixels = with_help_.data();
    }
    win32::present_frame(*surface_, pixels, shown_width_, shown_height_, 0, shown_height_ - 1);
  }

  // What the window shows, without the list of keys, as PROGRAM-NNN.png in
  // the current directory: the first number not taken.
  void save_screen() {
    if (shown_height_ == 0) return;
    std::string path;
    // With 001 and 003 present, 002 is chosen. An empty path after the loop means that all 999 are
    // taken.
    for (int number = 1; number <= 999 && path.empty(); ++number) {
      char name[32];
      std::snprintf(name, sizeof name, "-%03d.png", number);
      const std::string candidate = name_ + name;
      if (!detail::file_exists(candidate)) path = candidate;
    }
    std::string error;
    if (path.empty()) {
      error = "cannot save the screen: " + name_ + "-001.png to -999.png are all taken";
    } else if (write_png(path, shown_.data(), shown_width_, shown_height_, error)) {
      std::cerr << name_ << ": saved the screen as " << path << '\n';
      flash("saved " + path);
      return;
    }
    std::cerr << name_ << ": " << error << '\n';
    flash("not saved");
  }

  // Only stores the message for two seconds; act() refreshes the title after the key is handled.
  void flash(const std::string& message) {
    flash_ = message;
    flash_until_ = win32::now_ms() + 2000;
  }

  // One note at a time, in order of precedence: a message, the end, a pause, the pace. Full speed
  // leaves the bare name.
  void show_title() {
    std::string title = name_;
    if (!flash_.empty()) {
      title += " - " + flash_;
    } else if (ended_) {
      title += " - ended: press a key or click, or close the window";
    } else if (paused_) {
      title += " - paused (Pause or Ctrl+P goes on)";
    } else if (pace_ != 0) {
      title += " - " + std::to_string(pace_) + " calls/s";
    }
    // Skips the call to the surface when the text is the same, as this runs after every own key.
    if (title != title_) {
      title_ = title;
      win32::set_title(*surface_, title_);
    }
  }

  win32::SurfaceHandle surface_;
  Clock::time_point last_pump_{}, last_present_{};
  long quiet_calls_ = 0;
  Clock::time_point quiet_since_ = Clock::now();
  bool events_met_ = false;
  std::vector<std::uint8_t> shown_;  // the frame on the window
  int shown_width_ = 0, shown_height_ = 0;
  std::vector<std::uint8_t> with_help_;
  std::string name_, title_;
  long pace_ = 0;
  // pace_restart_ starts true so that the first paced look sets pace_since_, which until then
  // holds the clock's epoch.
  bool paused_ = false, pace_restart_ = true;
  std::uint64_t calls_ = 0;
  int calls_asked_after_ = 0;
  std::uint64_t pace_since_calls_ = 0;
  Clock::time_point pace_since_{};
  bool help_ = false, ended_ = false, clicked_ = false, swallow_text_ = false, closed_ = false;
  std::string flash_;
  std::uint64_t flash_until_ = 0;
};

}  // namespace

bool window_available() { return true; }

// On failure the half-made window is destroyed, null is returned and error holds what
// open_surface() reported.
std::unique_ptr<Backend> make_window_backend(const WindowOptions& options, std::string& error) {
  auto window = std::make_unique<Win32Window>();
  if (!window->open(options, error)) return nullptr;
  return window;
}

}  // namespace display
