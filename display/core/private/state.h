// The library's own screen: the one piece of mutable state of a running
// program. Internal to the display library.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "display/port.h"
#include "display/console.h"
#include "display/faults.h"
#include "display/core/key_script.h"
#include "display/core/palette.h"
#include "private/signals.h"
#include "private/window.h"

namespace display::detail {

// Unwinds a program that must end now: the script ran out, the window closed.
struct ProgramEnd {};
// A run-time error; what() is the text after "run-time error: ".
struct RunTimeError {
  std::string message;
};

[[noreturn]] void fault(const std::string& message);

inline constexpr int graphics_rows = 30;
inline constexpr int mode_text_rows = 25;
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 16;

class FrameRecorder;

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
  // the keyboard once the script has run out).
  bool scripted = true;
  std::vector<ScriptKey> script;
  std::size_t next_key = 0;
  std::deque<KeyString> typed;  // from the window, in order
  long long polls = 0;          // 64 bits on every machine: gates go beyond 2^31
  long long empty_polls = 0;
  int waits = 0;

  // Screenshots: the pattern, and whether it is numbered (%d).
  std::optional<std::string> screenshot;
  bool numbered_shots = false;
  int shot_number = 0;

  // The window, if any, and whether the screen changed since it last showed it.
  Backend* backend = nullptr;
  bool dirty = false;
  int calls_until_service = 1;  // polls and drawing calls until the back end is asked
  // Drawn or printed since the program last took a key: a window that ends
  // then keeps its last screen up.
  bool drawn_since_key = false;
  // The key recording: every key taken, written as it is taken.
  int record_file = -1;  // open file descriptor, or -1
  std::string record_path;
  long long recorded_gate = 1;  // the gate the keys written last stand behind
  bool recorded_any = false;
  int record_error = 0;  // errno of the first write that failed
  // The animation, if one is made: a frame every frame_every polls.
  FrameRecorder* frames = nullptr;
  long frame_every = 1;

  const char* name = "";                   // the program's, for messages
  std::vector<std::string> output_errors;  // files that could not be written
};

extern State the_state;
inline State& state() { return the_state; }
void reset_state();

// Raises a pending fault, or ends the run a signal asked to end; cheap when
// there is neither.
inline void check_faults_fast() {
  if (faults::raised() != 0 || signal_received != 0) check_faults();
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
// After drawing or printing: the idle count starts again, the window is stale.
inline void touched() {
  State& s = state();
  s.empty_polls = 0;
  s.dirty = true;
  s.drawn_since_key = true;
  if (s.backend && --s.calls_until_service == 0) service_window();
}

}  // namespace display::detail
