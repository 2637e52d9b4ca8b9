// When the window takes the port's events and shows the screen, and how it
// holds the program: the port's cadence, the pace (display calls a second)
// and the pause, and the idle rule for a program that only polls.
// Internal to the host.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "display/ports/port.h"

namespace display::detail {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  // What a display call is due for.
  struct Due {
    bool events = false;      // take the port's events
    bool present = false;     // show the changed screen
    int ask_again_after = 1;  // display calls until the next look
    int hold_ms = 0;          // hold the program this long (slowed, paused)
    bool idle = false;        // an idle poll: wait for the port's events
  };

  Pacer(const PortCadence& cadence, long pace) : cadence_(cadence), pace_(pace) {}
  ~Pacer() { idle_.write(); }
  Pacer(const Pacer&) = delete;
  Pacer& operator=(const Pacer&) = delete;

  const PortCadence& cadence() const { return cadence_; }
  // Where the idle waits are reported (idle_report_path), once the run has
  // passed every check.
  void report_idle_to(std::string path) { idle_.report_to(std::move(path)); }

  // At a display call the core hands to the window.
  Due look(bool screen_changed);
  // An idle poll woke (at the time events were last taken).
  void woke(Clock::time_point at) { idle_.note_wake(at); }
  // How long an idle poll waits for the port's events: a port that must
  // have its turn a moment; a window a frame while a mark changes with time
  // (`timed_mark`), else longer.
  int idle_wait_ms(bool timed_mark) const { return cadence_.idle_waits ? 1 : quiet_wait_ms(timed_mark); }
  // How long a window with nothing to do waits for its next event.
  int quiet_wait_ms(bool timed_mark) const;

  // The port's events were taken; some of them were the user's.
  void events_taken() { last_events_ = Clock::now(); }
  Clock::time_point last_events() const { return last_events_; }
  void user_acted();
  void presented() { last_present_ = Clock::now(); }
  // Waiting on the port for an event (a key, the close).
  void set_waiting(bool waiting) { waiting_ = waiting; }
  // Waiting for an event, or polling as long as `idle_polls` with no drawing
  // and no event.
  bool settled(long long polls, long long idle_polls) const {
    return waiting_ || polls - polls_at_last_change_ >= idle_polls;
  }
  long long polls_at_last_change() const { return polls_at_last_change_; }

  // The pace keys: the next pace below or above (beyond the fastest, full
  // speed), full speed, the pause; the pace is kept from here on.
  void slower();
  void faster();
  void full_speed();
  void toggle_pause();
  void unpause() { paused_ = false; }
  // The pace is kept from the next call (after a wait, or a run again).
  void restart() { restart_ = true; }
  bool paused() const { return paused_; }
  long pace() const { return pace_; }

 private:
  int hold_ms(Clock::time_point now);

  const PortCadence cadence_;
  Clock::time_point last_events_{}, last_present_{};
  // The run of calls with no change of the screen and no event, since when.
  long quiet_calls_ = 0;
  Clock::time_point quiet_since_ = Clock::now();
  bool user_acted_ = false;
  long long polls_at_last_change_ = 0;
  bool waiting_ = false;
  long pace_ = 0;  // display calls a second; 0: full speed
  bool paused_ = false, restart_ = true;
  std::uint64_t calls_ = 0;  // display calls so far, as far as the window was asked
  int calls_asked_after_ = 0;
  std::uint64_t pace_since_calls_ = 0;
  Clock::time_point pace_since_{};

  // How often the idle polls woke, and how long they were idle, for a test
  // that an idle wait really waits: with FRACTAL_SCREENS_IDLE_REPORT=FILE
  // the two numbers are written there when an idle stretch begins and when
  // the window closes.
  class IdleCount {
   public:
    void note_start(Clock::time_point now);
    void note_wake(Clock::time_point now);
    void note_end() { idle_ = false; }
    void report_to(std::string path) { path_ = std::move(path); }
    void write() const;

   private:
    std::string path_;  // empty: no report
    bool idle_ = false;
    Clock::time_point since_{};
    long wakes_ = 0;
    long long idle_us_ = 0;
  };
  IdleCount idle_;
};

}  // namespace display::detail
