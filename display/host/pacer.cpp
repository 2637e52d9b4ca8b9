#include "private/pacer.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "display/core/run.h"
#include "private/platform.h"

namespace display::detail {

namespace {

// The paces that the slower and faster keys step through, in display calls
// a second; beyond the last comes full speed. Life makes some 1,500 calls a
// generation and the slide shows two a step, so the middle of the range is
// where they can be watched.
constexpr long paces[] = {1000, 3000, 10000, 30000, 100000, 300000, 1000000};

}  // namespace

void Pacer::IdleCount::note_start(Clock::time_point now) {
  if (idle_) return;
  idle_ = true;
  since_ = now;
  write();
}

void Pacer::IdleCount::note_wake(Clock::time_point now) {
  ++wakes_;
  idle_us_ += std::chrono::duration_cast<std::chrono::microseconds>(now - since_).count();
  since_ = now;
}

// Only to the name the run's output checks accepted, written whole as the
// other outputs are; a report that cannot be written is left out (it is a
// test's aid, no file the user asked for).
void Pacer::IdleCount::write() const {
  if (path_.empty()) return;
  std::string reason;
  write_whole_file(path_, "wakes " + std::to_string(wakes_) + " idle_ms " + std::to_string(idle_us_ / 1000) + "\n",
                   reason);
}

// The port is looked at about as often as its cadence says (the clock is
// read at every 64th call only), so that polling and drawing stay cheap.
//
// A program that only polls (waiting for a key in a loop of its own)
// would keep a core busy: once a few thousand calls over a second (a
// browser: a tenth of one) have drawn nothing and met no key or window
// event, each poll waits for the port's next event, a frame's time at most
// (a port that must have its turn, a browser, a moment), and takes it, until
// the screen changes or an event comes. Only the time between polls changes: every pixel, every poll
// and every key stays as it is.
//
// Only a program that waits for the keyboard idles: a replay runs its polls
// at full speed until the script's last key is taken, so that a key held
// back to a late poll (a recording made while the user looked at the
// picture) comes as fast as the polls can reach it.
Pacer::Due Pacer::look(bool screen_changed) {
  constexpr int calls_between_looks = 64;
  constexpr long quiet_calls_before_idle = 4096;
  const auto quiet_time_before_idle = std::chrono::milliseconds(cadence_.quiet_ms_before_idle);
  calls_ += calls_asked_after_;
  const auto now = Clock::now();
  if (screen_changed) polls_at_last_change_ = core::polls();
  if (screen_changed || user_acted_) {
    user_acted_ = false;
    quiet_calls_ = 0;
    quiet_since_ = now;
  } else {
    quiet_calls_ += calls_asked_after_;
  }
  calls_asked_after_ = calls_between_looks;
  if (const int hold = hold_ms(now); hold > 0) {
    calls_asked_after_ = 0;  // asked again after the hold, with no call between
    return {false, false, calls_between_looks, hold};
  }
  if (cadence_.idle_sleep && quiet_calls_ >= quiet_calls_before_idle && now - quiet_since_ >= quiet_time_before_idle &&
      core::keyboard_counts()) {
    idle_.note_start(now);
    calls_asked_after_ = 1;
    return {false, false, 1, 0, true};
  }
  idle_.note_end();
  if (now - last_events_ < std::chrono::milliseconds(cadence_.events_every_ms))
    return {false, false, calls_between_looks};
  last_events_ = now;
  return {true, screen_changed && now - last_present_ >= std::chrono::milliseconds(cadence_.present_every_ms),
          calls_between_looks};
}

// A frame while a mark changes with time (the first hint, a message, the
// blinking cursor), else longer, so that an idle program wakes some ten
// times a second instead of once a frame. Events end the wait at once,
// whatever its length.
int Pacer::quiet_wait_ms(bool timed_mark) const {
  constexpr int quiet_wait_ms = 100;
  return timed_mark ? cadence_.present_every_ms : std::max(quiet_wait_ms, cadence_.present_every_ms);
}

void Pacer::user_acted() {
  user_acted_ = true;
  // A key typed: the program is not settled until it has had its turn.
  polls_at_last_change_ = core::polls();
}

// How long the program must wait to keep the pace: the calls are due at
// the pace from where it was set, or from where the program last fell
// behind it (after a wait for a key, say), so that a slow stretch is not
// made up for by running at full speed. While paused, a short while.
int Pacer::hold_ms(Clock::time_point now) {
  if (paused_) return 16;
  if (pace_ == 0) return 0;
  const auto due = pace_since_ + std::chrono::microseconds((calls_ - pace_since_calls_) * 1000000 / pace_);
  if (restart_ || now > due + std::chrono::milliseconds(100)) {
    restart_ = false;
    pace_since_calls_ = calls_;
    pace_since_ = now;
    return 0;
  }
  if (now >= due) return 0;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
  return static_cast<int>(std::min<long long>(wait, 16));
}

void Pacer::slower() {
  // The next pace below (from full speed, the fastest), or the slowest.
  long slower = pace_ == 0 ? std::end(paces)[-1] : paces[0];
  for (const long pace : paces)
    if (pace_ != 0 && pace < pace_) slower = pace;
  pace_ = slower;
  restart_ = true;
}

void Pacer::faster() {
  // The next pace above; beyond the fastest, full speed.
  long faster = 0;
  for (const long pace : paces)
    if (pace_ != 0 && pace > pace_ && faster == 0) faster = pace;
  pace_ = faster;
  restart_ = true;
}

void Pacer::full_speed() {
  pace_ = 0;
  paused_ = false;
}

void Pacer::toggle_pause() {
  paused_ = !paused_;
  restart_ = true;
}

}  // namespace display::detail
