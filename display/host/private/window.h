// The window as every port shows it, coordinating its parts: the pacer
// (when to take the port's events and show the screen, the pace and the
// pause, the idle rule), the input queue (the pointer as the program's
// keys, what waits behind a gesture or while paused) and the marks (the
// messages, the text cursor, the box, the list of keys, the title) and the
// keyboard (the port's presses and text as the program's keys and the
// window's own). The window itself acts on the window's own keys (pace, pause, fullscreen,
// save the screen, back, forward, share), shows the frame with the marks
// over it and holds the final screen. A port only presents, hands over
// events, waits and sounds.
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
#include "display/ports/port.h"
#include "private/history.h"
#include "private/input_queue.h"
#include "private/key_events.h"
#include "private/marks.h"
#include "private/pacer.h"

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
  bool settled(long long polls, long long idle_polls) const { return pacer_.settled(polls, idle_polls); }
  long long polls_at_last_change() const { return pacer_.polls_at_last_change(); }
  // FRACTAL_SCREENS_IDLE_REPORT (a test's aid): where the idle waits are reported.
  void report_idle_to(std::string path) { pacer_.report_idle_to(std::move(path)); }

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
  using Clock = Pacer::Clock;
  // Takes what the port handed over: the window's own keys acted on, the
  // program's keys handed to the core. Whether there were keys for it.
  bool take(PortEvents& events);
  Marks::State marks() const;
  // The frame shown with the marks over it, to the port.
  void show_composed();
  void take_events();
  bool wait(PortEvents& events, int timeout_ms);
  void act(WindowKey key);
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
  // The parts: when to look and show, what the keys mean, what goes to the
  // program, what the window says over the screen and in its title.
  Pacer pacer_;
  KeyEvents keyboard_;
  InputQueue input_;
  const std::string name_;
  Marks marks_;
  Marks::State shown_marks_;  // what decided the marks shown last
  std::vector<std::uint8_t> text_buffer_;
  std::vector<std::uint8_t> shown_;     // the program's frame last shown, without the marks
  std::vector<std::uint8_t> composed_;  // the same with the marks over it
  int shown_width_ = 0, shown_height_ = 0;
  bool fullscreen_ = false, ended_ = false, clicked_ = false;
  const History* history_ = nullptr;
  bool rewindable_ = true, again_ = false;
  std::optional<std::size_t> again_keys_;
};

}  // namespace display::detail
