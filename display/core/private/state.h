// The core's own screen: the one piece of mutable state of a running
// program, and the host it tells what happens. Internal to the core.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "display/console.h"
#include "display/core/key_script.h"
#include "display/core/palette.h"
#include "display/core/run.h"
#include "display/numbers/faults.h"

namespace display::detail {

using namespace display::core;

[[noreturn]] void fault(const std::string& message);
// The same for a fixed message: its text is made out of line, so that a
// service that may fault keeps no string of its own.
[[noreturn, gnu::cold]] void fault(const char* message);

inline constexpr int graphics_rows = 30;
inline constexpr int mode_text_rows = 25;
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 16;

// The host outside a run (a test calling display services directly): hears
// nothing, shows nothing, and a wait for a typed key ends the program.
Host* quiet_host();

struct State {
  Pixels pixels{};
  bool text_mode = false;
  std::array<char, graphics_rows * text_columns> cells{};  // graphics text grid
  std::array<char, mode_text_rows * text_columns> text_cells{};
  int row = 1, column = 1;  // cursor

  int view_x1 = 0, view_y1 = 0, view_x2 = screen_width - 1, view_y2 = screen_height - 1;
  bool window = false;
  float x_min = 0, y_min = 0, scale_x = 1, scale_y = 1;
  int drawing_colour = default_colour;

  std::uint32_t random_state = 0;

  // Keys. A scripted run takes keys from the script only (in a window, from
  // the keyboard once the script has run out, when the host says so).
  bool scripted = true;
  bool keyboard_after_script = false;
  std::vector<ScriptKey> script;
  std::size_t next_key = 0;
  std::deque<KeyString> typed;  // from the keyboard, in order
  long long polls = 0;          // 64 bits on every machine: gates go beyond 2^31
  // The host holds input that becomes keys only when the program wants one
  // (what the pointer did): it is asked at every poll and wait that finds
  // no typed key.
  bool input_pending = false;
  std::optional<KeyFrame> key_frame;  // the frame the program describes, if any
  std::optional<PlaneView> plane_view;
  Progress progress;
  Waiting waiting = Waiting::no;
  long long empty_polls = 0;
  int waits = 0;

  // Who runs the program, and what it wants to hear of.
  Host* host = quiet_host();
  bool frames_due = false;   // asks frame_due (a screen is shown)
  bool polls_heard = false;  // tells of every poll
  // Whether the screen changed since the host last took a frame.
  bool dirty = false;
  int calls_until_frame = 1;  // polls and drawing calls until the host is asked
  // Drawn or printed since the program last took a key: a window that ends
  // then keeps its last screen up.
  bool drawn_since_key = false;
};

extern State the_state;
inline State& state() { return the_state; }
void reset_state();

// Ends the program when the host asked the run to end.
inline void check_end() {
  if (end_requested != 0) [[unlikely]]
    throw ProgramEnd{};
}

// Raises a pending fault, or ends the run the host asked to end; cheap when
// there is neither.
inline void check_faults_fast() {
  if (faults::raised() != 0 || end_requested != 0) check_faults();
}

// The nearest integer to v, ties to even, if it lies in 16-bit range.
inline bool nearest_int16(ext v, int& result) {
  if (!(v > -32769 && v < 32768)) return false;  // also NaN
  long long n;
#if DISPLAY_SOFTWARE_EXT
  n = soft::to_integer(v);
#else
  // fistp rounds by the control word: to nearest, ties to even.
  asm("fistpll %0" : "=m"(n) : "t"(v) : "st");
#endif
  if (n < -32768 || n > 32767) return false;
  result = static_cast<int>(n);
  return true;
}

int rows_in_mode();
char* cell(int row, int column);
// The host's turn to show the screen, as often as it asks.
inline void frame_due() {
  State& s = state();
  s.calls_until_frame = std::max(s.host->frame_due(s.dirty), 1);
}
// Before drawing or printing: the idle count starts again, the screen is
// new. A frame the host takes here comes before what this call draws, so
// the screen counts as changed again after it.
inline void touched() {
  State& s = state();
  s.empty_polls = 0;
  s.dirty = true;
  s.drawn_since_key = true;
  if (s.frames_due && --s.calls_until_frame == 0) {
    frame_due();
    s.dirty = true;
  }
}

}  // namespace display::detail
