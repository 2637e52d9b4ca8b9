// The window as every port shows it: when to take the port's events and
// show the screen, the pace and the pause, the idle rule, the window's own
// keys (pace, pause, fullscreen, save the screen, the list of keys shown
// over the screen), its title and its marks over the screen (messages, the
// text cursor, the box being dragged), the pointer as the program's keys,
// and the held final screen. A port only presents, hands over events,
// waits and sounds.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <deque>
#include <optional>

#include "display/core/run.h"
#include "display/host/overlay.h"
#include "display/host/pointer.h"
#include "display/port.h"
#include "private/history.h"

namespace display::detail {

class Window {
 public:
  // program_input: what the program asks for and which keys it takes, and
  // glosses: the meaning of its texts on the screen (About::glosses), for
  // the list of keys.
  Window(std::unique_ptr<Port> port, std::string name, long pace, bool fullscreen, std::string_view program_input,
         std::string_view glosses = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The core's call: takes events and shows the screen when they are due,
  // holds a slowed or paused program; returns the calls until the next.
  int frame_due(bool screen_changed);
  // Shows the screen as it is now.
  void present_now();
  // Waits, showing what changes, until a key for the program is typed.
  void wait_for_typed();
  // The program wants a key and none is typed: the keys of what the pointer
  // did (and of the keys typed after it), made against the program as it
  // stands now.
  void keys_wanted();
  // Sounds the tone and returns after it, the window alive meanwhile.
  void tone(int hz, int duration_ms);
  // The program ended by itself with a screen the user has not had a chance
  // to look at: it stays shown, the title saying so, until a key, a click or
  // the window's close; `stop` says when to give up early.
  void hold_final_screen(bool (*stop)());
  // Shows what there is now and, with `wait`, waits for a key or the close.
  void show_until_key(bool wait);
  std::string lost() const { return port_->lost(); }
  // Waiting for an event (a key, the close), or polling as long as the
  // script end rule asks without drawing and without an event.
  bool settled(long long polls, long long idle_polls) const;
  long long polls_at_last_change() const { return polls_at_last_change_; }

  // Back, Forward and Ctrl+L work on the session's keys; `rewindable`:
  // the key recording can be written again from its start (a pipe cannot).
  void set_history(const History* history, bool rewindable) {
    history_ = history;
    rewindable_ = rewindable;
  }
  // Back or Forward asked to run the program again with this many keys of
  // the line: the program was ended for it (ProgramEnd). Taken once.
  std::optional<std::size_t> take_again() {
    auto keys = again_keys_;
    again_keys_.reset();
    return keys;
  }
  // Back or Forward asked for by the page (its buttons, the browser's own
  // history): the program runs again with the first `keys` of the line.
  void go_to(std::size_t keys, const char* where) { go_to(std::optional<std::size_t>(keys), where, where); }
  // The program runs again to the picture asked for: at full speed and
  // showing nothing, until its keys have run out and it waits for a key.
  void begin_again() { again_ = true; }
  bool running_again() const { return again_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Due {
    bool events = false;
    bool present = false;
    int ask_again_after = 1;
    int hold_ms = 0;
    int idle_wait_ms = 0;  // an idle poll's wait for the port's events
  };
  Due look(bool screen_changed);
  int quiet_wait_ms() const;
  int pace_hold_ms(Clock::time_point now);
  // Takes what the port handed over: the window's own keys acted on, the
  // program's keys handed to the core.
  void take(PortEvents& events);
  // The program's keys and the pointer's actions, in the order they came.
  void hand_over(const std::deque<KeyString>& keys, const std::vector<PointerAction>& pointer);
  struct Marks {
    bool help = false, flash = false, ended = false, paused = false;
    long pace = 0;
    core::Waiting waiting = core::Waiting::no;
    bool waits_after_drawing = false, first_hint = false, cursor = false, box = false;
    int box_x1 = 0, box_y1 = 0, box_x2 = 0, box_y2 = 0;
    std::vector<std::string> where;  // where the picture lies, if the program says
    bool operator==(const Marks&) const = default;
  };
  Marks marks() const;
  host::Overlay overlay(const Marks& marks) const;
  // The frame shown with the marks over it, to the port.
  void show_composed();
  void take_events();
  bool wait(PortEvents& events, int timeout_ms);
  void act(key_mapping::WindowKey key);
  void release_held();
  void save_screen();
  void go_to(std::optional<std::size_t> keys, const char* where, const char* none);
  void share();
  // Ends the program where Back or Forward asked for a run again.
  void end_for_again() const {
    if (again_keys_) throw core::ProgramEnd{};
  }
  bool again_done();
  void flash(const std::string& message);
  void show_title();

  std::unique_ptr<Port> port_;
  PortCadence cadence_;
  std::string name_, title_;
  std::vector<std::uint8_t> text_buffer_;
  std::vector<std::uint8_t> shown_;     // the program's frame last shown, without the marks
  std::vector<std::uint8_t> composed_;  // the same with the marks over it
  Marks marks_;                         // what decided them
  int shown_width_ = 0, shown_height_ = 0;
  std::vector<std::string> help_lines_;
  Clock::time_point opened_{}, cursor_since_{};
  int cursor_row_ = 0, cursor_column_ = 0;
  // The pointer: gestures made of its actions, and what it did that the
  // program has not yet had as keys, with the keys typed after it.
  host::PointerGestures gestures_;
  // Where the pointer is over the screen, as far as the port says.
  bool pointer_known_ = false;
  int pointer_at_[2] = {0, 0};
  struct PointerOrKey {
    std::optional<KeyString> key;  // a key typed after a pointer event, or
    host::PointerEvent event;      // the pointer event
  };
  std::deque<PointerOrKey> pending_;
  // Typed and pointed while paused, batch by batch as the port gave them:
  // given when the program goes on.
  std::vector<std::pair<std::deque<KeyString>, std::vector<PointerAction>>> held_;
  Clock::time_point last_events_{}, last_present_{};
  // The run of calls with no change of the screen and no event, since when.
  long quiet_calls_ = 0;
  Clock::time_point quiet_since_ = Clock::now();
  bool events_met_ = false;
  long long polls_at_last_change_ = 0;
  bool waiting_ = false;
  long pace_ = 0;  // display calls a second; 0: full speed
  bool paused_ = false, pace_restart_ = true;
  std::uint64_t calls_ = 0;  // display calls so far, as far as the window was asked
  int calls_asked_after_ = 0;
  std::uint64_t pace_since_calls_ = 0;
  Clock::time_point pace_since_{};
  bool help_ = false, fullscreen_ = false, ended_ = false, clicked_ = false;
  std::string flash_;
  Clock::time_point flash_until_{};
  const History* history_ = nullptr;
  bool rewindable_ = true, again_ = false;
  std::optional<std::size_t> again_keys_;

  // How often the idle polls woke, and how long they were idle, for a test
  // that an idle wait really waits: with FRACTAL_SCREENS_IDLE_REPORT=FILE
  // the two numbers are written there when an idle stretch begins and when
  // the window closes.
  class IdleCount {
   public:
    void note_start(Clock::time_point now);
    void note_wake(Clock::time_point now);
    void note_end() { idle_ = false; }
    void write() const;

   private:
    bool idle_ = false;
    Clock::time_point since_{};
    long wakes_ = 0;
    long long idle_us_ = 0;
  };
  IdleCount idle_;
};

}  // namespace display::detail
