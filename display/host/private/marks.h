// What the window says over the program's screen and in its title: the
// messages (one for a few seconds, ended, paused, the pace, "press a key or
// click"), the first hint, the list of keys, the text cursor at a number
// prompt, the box being dragged, where the picture lies. Drawn on a copy of
// the frame (display/host/overlay.h), never into the program's screen.
// Internal to the host.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "display/core/run.h"
#include "display/host/overlay.h"
#include "private/input_queue.h"

namespace display::detail {

class Marks {
 public:
  using Clock = std::chrono::steady_clock;

  // What the window is doing, as the marks say it.
  struct Doing {
    bool ended = false, paused = false;
    long pace = 0;
  };

  // What decides the marks now, cheap to compare at every take of events.
  struct State {
    bool help = false, flash = false, ended = false, paused = false;
    long pace = 0;
    core::Waiting waiting = core::Waiting::no;
    bool waits_after_drawing = false, first_hint = false, cursor = false, box = false;
    int box_x1 = 0, box_y1 = 0, box_x2 = 0, box_y2 = 0;
    std::vector<std::string> where;  // where the picture lies, if the program says
    bool operator==(const State&) const = default;
  };

  Marks(std::string name, std::vector<std::string> help_lines)
      : name_(std::move(name)), help_lines_(std::move(help_lines)) {}

  State now(const Doing& doing, const InputQueue& input) const;
  host::Overlay overlay(const State& state) const;
  // Whether a mark changes with time (the first hint, a message, the
  // blinking cursor), so that an idle window wakes for it.
  bool timed() const;

  // A message in the title and over the screen for a few seconds.
  void flash(const std::string& message);
  // Whether the message's time is up: it is gone.
  bool flash_ended();
  void toggle_help() { help_ = !help_; }
  // The text cursor shows at once where it moves to, then blinks.
  void cursor_at(int row, int column);

  // The program's name and what the window is doing (or the message); a
  // title other than the one shown last, or empty.
  std::string new_title(const Doing& doing);

 private:
  const std::string name_;
  const std::vector<std::string> help_lines_;
  std::string title_;
  const Clock::time_point opened_ = Clock::now();
  Clock::time_point cursor_since_{};
  int cursor_row_ = 0, cursor_column_ = 0;
  bool help_ = false;
  std::string flash_;
  Clock::time_point flash_until_{};
};

}  // namespace display::detail
