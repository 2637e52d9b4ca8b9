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

// About 800 Hz for 8 clock ticks (about 0.44 s).
void beep();

// The 32-bit state becomes the bit pattern of x.
void seed_random(float x);
// state = state * 134775813 + 1 (mod 2^32); returns (state >> 1) / 2^31.
double next_random();

}  // namespace display
