#include "private/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "display/core/run.h"
#include "display/host/png.h"
#include "display/screen.h"
#include "private/signals.h"

namespace display::detail {

namespace {

using key_mapping::WindowKey;

// The paces that the slower and faster keys step through, in display calls
// a second; beyond the last comes full speed. Life makes some 1,500 calls a
// generation and the slide shows two a step, so the middle of the range is
// where they can be watched.
constexpr long paces[] = {1000, 3000, 10000, 30000, 100000, 300000, 1000000};

// The list of the window's own keys that Ctrl+H shows over the screen.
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

}  // namespace

Window::Window(std::unique_ptr<Port> port, std::string name, long pace, bool fullscreen)
    : port_(std::move(port)), cadence_(port_->cadence()), name_(std::move(name)), pace_(pace), fullscreen_(fullscreen) {
  show_title();
}

Window::~Window() { idle_.write(); }

void Window::IdleCount::note_start(Clock::time_point now) {
  if (idle_) return;
  idle_ = true;
  since_ = now;
  write();
}

void Window::IdleCount::note_wake(Clock::time_point now) {
  ++wakes_;
  idle_us_ += std::chrono::duration_cast<std::chrono::microseconds>(now - since_).count();
  since_ = now;
}

void Window::IdleCount::write() const {
  const char* path = std::getenv("FRACTAL_SCREENS_IDLE_REPORT");
  if (!path || !*path) return;
  if (std::FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "wakes %ld idle_ms %lld\n", wakes_, idle_us_ / 1000);
    std::fclose(file);
  }
}

// The port is looked at about as often as its cadence says (the clock is
// read at every 64th call only), so that polling and drawing stay cheap.
//
// A program that only polls (waiting for a key in a loop of its own)
// would keep a core busy: once a few thousand calls over a second have
// drawn nothing and met no key or window event, each poll waits for the
// port's next event, a frame's time at most (a port that must have its
// turn, a browser, a moment), and takes it, until the screen changes or an
// event comes. Only the time between polls changes: every pixel, every poll
// and every key stays as it is.
//
// Only a program that waits for the keyboard idles: a replay runs its polls
// at full speed until the script's last key is taken, so that a key held
// back to a late poll (a recording made while the user looked at the
// picture) comes as fast as the polls can reach it.
Window::Due Window::look(bool screen_changed) {
  constexpr int calls_between_looks = 64;
  constexpr long quiet_calls_before_idle = 4096;
  constexpr auto quiet_time_before_idle = std::chrono::seconds(1);
  calls_ += calls_asked_after_;
  const auto now = Clock::now();
  if (screen_changed) polls_at_last_change_ = core::polls();
  if (screen_changed || events_met_) {
    events_met_ = false;
    quiet_calls_ = 0;
    quiet_since_ = now;
  } else {
    quiet_calls_ += calls_asked_after_;
  }
  calls_asked_after_ = calls_between_looks;
  if (const int hold_ms = pace_hold_ms(now); hold_ms > 0) {
    calls_asked_after_ = 0;  // asked again after the hold, with no call between
    return {false, false, calls_between_looks, hold_ms};
  }
  if (cadence_.idle_sleep && quiet_calls_ >= quiet_calls_before_idle && now - quiet_since_ >= quiet_time_before_idle &&
      core::keyboard_counts()) {
    idle_.note_start(now);
    calls_asked_after_ = 1;
    // A port that must have its turn waits a moment; a window up to a frame.
    return {false, false, 1, 0, cadence_.idle_waits ? 1 : cadence_.present_every_ms};
  }
  idle_.note_end();
  if (now - last_events_ < std::chrono::milliseconds(cadence_.events_every_ms))
    return {false, false, calls_between_looks};
  last_events_ = now;
  return {true, screen_changed && now - last_present_ >= std::chrono::milliseconds(cadence_.present_every_ms),
          calls_between_looks};
}

int Window::frame_due(bool screen_changed) {
  Due due = look(screen_changed);
  // A slowed or paused window holds the program here, showing what it has
  // drawn and taking keys meanwhile: pacing changes when it draws, never what.
  while (due.hold_ms > 0) {
    if (core::screen_changed()) present_now();
    PortEvents events;
    if (!wait(events, due.hold_ms)) throw core::ProgramEnd{};
    check_signal();
    take(events);
    due = look(core::screen_changed());
  }
  if (due.idle_wait_ms > 0) {
    PortEvents events;
    const bool open = wait(events, due.idle_wait_ms);
    idle_.note_wake(last_events_);
    if (!open) throw core::ProgramEnd{};
    check_signal();
    take(events);
  }
  if (due.events) take_events();
  if (due.present && core::screen_changed()) present_now();
  return due.ask_again_after;
}

void Window::present_now() {
  const Frame frame = core::take_frame(text_buffer_);
  shown_.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(frame.width) * frame.height);
  shown_width_ = frame.width;
  shown_height_ = frame.height;
  if (help_) {
    with_help_ = shown_;
    core::draw_text_box(with_help_.data(), shown_width_, shown_height_, help_lines);
    port_->present({with_help_.data(), shown_width_, shown_height_});
  } else {
    port_->present({shown_.data(), shown_width_, shown_height_});
  }
  last_present_ = Clock::now();
}

void Window::wait_for_typed() {
  present_now();
  while (!core::key_typed()) {
    PortEvents events;
    if (!wait(events, 16)) throw core::ProgramEnd{};
    check_signal();
    take(events);
    if (core::screen_changed()) present_now();
  }
}

void Window::tone(int hz, int duration_ms) {
  present_now();
  const auto start = Clock::now();
  port_->tone(hz, duration_ms);
  // The pause is timed by the clock, sound or no sound, and the window
  // lives meanwhile.
  for (;;) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (elapsed >= duration_ms) return;
    PortEvents events;
    const bool open = port_->wait(events, static_cast<int>(std::min<long long>(16, duration_ms - elapsed)));
    last_events_ = Clock::now();
    take(events);
    if (!open) throw core::ProgramEnd{};
  }
}

void Window::hold_final_screen(bool (*stop)()) {
  ended_ = true;
  paused_ = false;
  show_title();
  clicked_ = false;
  bool key = false;
  while (!key && !clicked_ && !stop()) {
    PortEvents events;
    if (!wait(events, 16)) break;
    key = !events.keys.empty();
    take(events);
  }
}

void Window::show_until_key(bool wait_for_key) {
  present_now();
  bool key = false;
  while (wait_for_key && !key) {
    PortEvents events;
    if (!wait(events, 16)) break;
    key = !events.keys.empty();
    take(events);
    check_signal();
  }
}

bool Window::settled(long long polls, long long idle_polls) const {
  return waiting_ || polls - polls_at_last_change_ >= idle_polls;
}

void Window::take(PortEvents& events) {
  if (events.activity || !events.keys.empty() || events.clicked || !events.window.empty()) {
    events_met_ = true;
    // A key typed: the program is not settled until it has had its turn.
    polls_at_last_change_ = core::polls();
  }
  for (const WindowKey key : events.window) act(key);
  if (events.clicked) clicked_ = true;
  core::type_keys(events.keys);
  if (!flash_.empty() && Clock::now() >= flash_until_) {
    flash_.clear();
    show_title();
  }
}

void Window::take_events() {
  PortEvents events;
  const bool open = port_->events(events);
  last_events_ = Clock::now();
  take(events);
  if (!open) throw core::ProgramEnd{};
}

bool Window::wait(PortEvents& events, int timeout_ms) {
  waiting_ = true;
  const bool open = port_->wait(events, timeout_ms);
  waiting_ = false;
  last_events_ = Clock::now();
  return open;
}

// How long the program must wait to keep the pace: the calls are due at
// the pace from where it was set, or from where the program last fell
// behind it (after a wait for a key, say), so that a slow stretch is not
// made up for by running at full speed. While paused, a short while.
int Window::pace_hold_ms(Clock::time_point now) {
  if (paused_) return 16;
  if (pace_ == 0) return 0;
  const auto due = pace_since_ + std::chrono::microseconds((calls_ - pace_since_calls_) * 1000000 / pace_);
  if (pace_restart_ || now > due + std::chrono::milliseconds(100)) {
    pace_restart_ = false;
    pace_since_calls_ = calls_;
    pace_since_ = now;
    return 0;
  }
  if (now >= due) return 0;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
  return static_cast<int>(std::min<long long>(wait, 16));
}

void Window::act(WindowKey key) {
  switch (key) {
    case WindowKey::pause:
      paused_ = !paused_;
      pace_restart_ = true;
      break;
    case WindowKey::slower: {
      // The next pace below (from full speed, the fastest), or the slowest.
      long slower = pace_ == 0 ? std::end(paces)[-1] : paces[0];
      for (const long pace : paces)
        if (pace_ != 0 && pace < pace_) slower = pace;
      pace_ = slower;
      pace_restart_ = true;
      break;
    }
    case WindowKey::faster: {
      // The next pace above; beyond the fastest, full speed.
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
    case WindowKey::fullscreen:
      fullscreen_ = !fullscreen_;
      port_->set_fullscreen(fullscreen_);
      break;
    case WindowKey::save_screen: save_screen(); break;
    case WindowKey::help:
      help_ = !help_;
      if (shown_height_ > 0) {
        if (help_) {
          with_help_ = shown_;
          core::draw_text_box(with_help_.data(), shown_width_, shown_height_, help_lines);
        }
        port_->present({(help_ ? with_help_ : shown_).data(), shown_width_, shown_height_});
      }
      break;
    case WindowKey::none: break;
  }
  show_title();
}

// What the window shows, without the list of keys, as PROGRAM-NNN.png in
// the current directory: the first number not taken.
void Window::save_screen() {
  if (shown_height_ == 0) return;
  std::string path;
  for (int number = 1; number <= 999 && path.empty(); ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "-%03d.png", number);
    const std::string candidate = name_ + name;
    if (std::FILE* existing = std::fopen(candidate.c_str(), "rb")) {
      std::fclose(existing);
      continue;
    }
    path = candidate;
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

// A message in the title for two seconds.
void Window::flash(const std::string& message) {
  flash_ = message;
  flash_until_ = Clock::now() + std::chrono::seconds(2);
}

// The program's name, and what the window is doing: ended, paused or
// slowed (or a message for a moment).
void Window::show_title() {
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
  if (title != title_) {
    title_ = title;
    port_->set_title(title_);
  }
}

}  // namespace display::detail
