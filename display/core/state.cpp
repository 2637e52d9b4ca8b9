/*
 * Holds the single State of a running program and the functions through which a host starts,
 * feeds, watches and ends a run. begin_run resets the State and attaches the host, type_keys
 * queues keys during the run, and the small getters read the screen and counters. end_run detaches
 * the host but leaves the screen and counters readable until the next reset.
 */
#include "private/state.h"

#include <memory>

#include "private/text.h"

namespace display::detail {

Host* quiet_host() {
  struct Quiet final : Host {
    int frame_due(bool) override { return 1 << 30; }
    void polled(long long) override {}
    void wait_begins() override {}
    void key_taken(KeyString, long long) override {}
    void wait_for_typed() override { throw ProgramEnd{}; }
    void tone(int, int) override {}
  };
  static Quiet quiet;
  return &quiet;
}

State the_state;

void reset_state() {
  // Made again in place: an assigned State{} would first be built on the
  // stack, a screen's worth of fresh pages touched at every start.
  State& s = the_state;
  std::destroy_at(&s);
  std::construct_at(&s);
  // A fresh State has zero bytes in its cells, while a blank cell is a space.
  s.cells.fill(' ');
  s.text_cells.fill(' ');
}

}  // namespace display::detail

namespace display::core {

using namespace detail;

volatile std::sig_atomic_t end_requested = 0;

void begin_run(Host& host, RunSettings settings) {
  // Must come first, as it would wipe the host and settings stored below.
  reset_state();
  State& s = state();
  // Kept by address, so the host must outlive the run, up to end_run.
  s.host = &host;
  s.scripted = settings.scripted;
  s.script = std::move(settings.script);
  s.keyboard_after_script = settings.keyboard_after_script;
  s.frames_due = settings.frames_due;
  s.polls_heard = settings.polls_heard;
}

void end_run() {
  State& s = state();
  s.host = quiet_host();
  s.frames_due = false;
  s.polls_heard = false;
}

bool keyboard_counts() {
  const State& s = state();
  // With a script of three keys and keyboard_after_script set, the keyboard counts once next_key
  // reaches 3.
  return !s.scripted || (s.keyboard_after_script && s.next_key >= s.script.size());
}

void type_keys(const std::deque<KeyString>& keys) {
  // Keys typed while the script still has keys to give are dropped, not saved for later.
  if (keys.empty() || !keyboard_counts()) return;
  State& s = state();
  s.typed.insert(s.typed.end(), keys.begin(), keys.end());
}

bool key_typed() { return !state().typed.empty(); }
void set_input_pending(bool pending) { state().input_pending = pending; }

Waiting waiting() { return state().waiting; }
int cursor_row() { return state().row; }
int cursor_column() { return state().column; }
long long quiet_polls() { return state().empty_polls; }
const PlaneView* plane_view() {
  const State& s = state();
  return s.plane_view ? &*s.plane_view : nullptr;
}
Progress progress() { return state().progress; }
const KeyFrame* key_frame() {
  const State& s = state();
  return s.key_frame ? &*s.key_frame : nullptr;
}

Frame take_frame(std::vector<std::uint8_t>& buffer) {
  state().dirty = false;
  return current_frame(buffer);
}

bool screen_changed() { return state().dirty; }
bool drawn_since_key() { return state().drawn_since_key; }
const Pixels& pixels() { return state().pixels; }
bool text_mode() { return state().text_mode; }
long long polls() { return state().polls; }
int waits() { return state().waits; }

void with_last_row(const std::string& line, const std::function<void()>& while_shown) {
  State& s = state();
  const Pixels pixels = s.pixels;
  const auto cells = s.cells;
  const auto text_cells = s.text_cells;
  const int row = s.row, column = s.column;
  // A ProgramEnd thrown while the line is shown stops here, so the saved screen and cursor are
  // still put back.
  try {
    move_cursor(rows_in_mode(), 1);
    // Column 80 stays free: printing there would move on to the next row.
    std::string shown = line.substr(0, text_columns - 1);
    // Padded with spaces to 79 characters, so that a short line also covers what the row held
    // before.
    shown.resize(text_columns - 1, ' ');
    print_text(shown);
    while_shown();
  } catch (const ProgramEnd&) {
  }
  s.pixels = pixels;
  s.cells = cells;
  s.text_cells = text_cells;
  s.row = row;
  s.column = column;
}

}  // namespace display::core
