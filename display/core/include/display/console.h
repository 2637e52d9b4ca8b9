// Text on the graphics screen, keys, typed numbers, the tone, the
// pseudo-random generator and the arithmetic rules shared by every program.
#pragma once

#include <string_view>

#include "display/arithmetic.h"
#include "display/key_string.h"
#include "display/screen.h"

namespace display {

inline constexpr int text_rows = 30;  // 25 in text mode
inline constexpr int text_columns = 80;

// Rows 1..30 (25 in text mode), columns 1..80.
void move_cursor(int row, int column);
// Each character fills its 8 x 16 cell, colour 15 on 0; wraps after column 80.
void print_text(std::string_view text);
// Column 1 of the next row; below the last row the whole screen scrolls up.
void new_line();
void tab_to(int column);
void spaces(int count);
// " " or "-", the number, one blank: 7 significant digits for a single,
// 15 for a double (see number_text).
void print_number(float value);
void print_number(double value);
// A picture such as "##.###^^^^": sign place, digits, point, digits, exponent.
void print_formatted(std::string_view picture, double value);

KeyString poll_key();
// Waits for n key presses, without echo.
void wait_keys(int n);
// Prints the prompt as it stands, reads a line with echo and editing
// (Backspace or Left, Esc, Enter), moves to a new line and returns the
// number at the start of the line (0 if there is none).
double read_number(std::string_view prompt);

// A frame that a program moves and resizes with keys over its picture (the
// explorer's zoom frame), described so that a window's pointer can drive it
// with those same keys: a click moves its centre to the pointer with the
// arrow keys, a dragged box sets its size with the shrink and grow keys and
// then its place, the wheel shrinks or grows it, a double click zooms into
// it. The pointer makes ordinary keys, taken and recorded as typed ones, so a
// replay of the keys draws the same picture. A program describes its frame
// again whenever it changes, before its next key poll; without a frame a
// click is "any key" where the program waits for one.
struct KeyFrame {
  double x1, y1, x2, y2;                   // the frame now: left column, top row, right column, bottom row
  int area_x1, area_y1, area_x2, area_y2;  // the picture, where the pointer acts (inclusive)
  double step_x, step_y;                   // what one Right or Down arrow adds to both corners
  double side_x, side_y;                   // what the shrink key moves each side in by, the grow key out
  double narrowest;                        // the shrink key leaves a frame alone that it would make narrower
  KeyString shrink, grow, zoom;
};
void describe_key_frame(const KeyFrame& frame);
// The program has no such frame (any more).
void no_key_frame();

// Where the picture lies in the plane, and how far its drawing has come,
// for a window's marks over the screen (the point under the pointer, the
// centre and half-width, the pass): kept beside the screen, never drawn
// into it, so screenshots and recordings know nothing of it. A program
// says them again whenever they change.
struct PlaneView {
  double centre_x, centre_y;       // the point of the plane at the centre pixel
  double half_width, half_height;  // from the centre to the picture's sides
  int centre_column, centre_row;   // the centre pixel
  int half_columns, half_rows;     // pixels from the centre to the sides; y grows upwards
};
void describe_plane_view(const PlaneView& view);
void no_plane_view();
// Pass `pass` (from 1) of `passes`, `done` of its `steps` drawn; pass 0:
// no picture being drawn.
void describe_progress(int pass, int passes, long done, long steps);
struct Progress {
  int pass = 0, passes = 0;
  long done = 0, steps = 0;
};

// About 800 Hz for 8 clock ticks (about 0.44 s).
void beep();

// The 32-bit state becomes the bit pattern of x.
void seed_random(float x);
// state = state * 134775813 + 1 (mod 2^32); returns (state >> 1) / 2^31.
double next_random();

}  // namespace display
