// What a window draws over the program's screen and never into it: the list
// of keys, short messages (paused, the pace, saved, ended, how to find the
// keys), where the picture lies in the plane, the text cursor at a number
// prompt and the box being dragged.
// Drawn on a copy of the frame, so the program's screen, its screenshots and
// a saved screen never show any of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/console.h"

namespace display::host {

struct Overlay {
  std::vector<std::string> help;          // a box of lines in the middle, if any
  std::vector<std::string> messages;      // lines in a box at the bottom right
  bool cursor = false;                    // a text cursor under this cell:
  int cursor_row = 0, cursor_column = 0;  // from 1, as the program's cursor
  bool box = false;                       // the box being dragged, dotted
  int box_x1 = 0, box_y1 = 0, box_x2 = 0, box_y2 = 0;
  bool empty() const { return help.empty() && messages.empty() && !cursor && !box; }
  bool operator==(const Overlay&) const = default;
};

// Draws the overlay on pixels (colour numbers, width x height).
void draw_overlay(std::uint8_t* pixels, int width, int height, const Overlay& overlay);

// A coordinate of the plane, signed, with the decimals that tell points a
// pixel (`pixel` apart) from each other; where that takes more than 24
// characters, in exponent form with as many significant digits (at most 17).
std::string plane_coordinate(double value, double pixel);

// Where the picture lies, in lines for the marks' corner (at most 3, none
// over 27 characters): the point under the pointer ("x", "y") when it is
// over the picture, else the centre ("cx", "cy"); while the picture is
// drawn, its pass and how far it is, else the half-width. `pointer`: the
// pointer's column and row over the screen, or null.
std::vector<std::string> where_lines(const PlaneView& view, const Progress& progress, const int* pointer);

// The words of text in lines of at most width characters; a longer word
// (a path) is cut.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width);

// The list that Ctrl+H shows: the program's own input (its About text),
// what its texts on the screen mean (About::glosses), then the window's
// keys and what the pointer does.
std::vector<std::string> help_lines(std::string_view program_input, std::string_view glosses = {});

// A text cursor blinks as a terminal's does: on, then off, this long each.
inline constexpr int cursor_blink_ms = 530;
// How long "Ctrl+H: keys" stands at the start of a run, and a message such
// as "saved ..." after it was given.
inline constexpr int first_hint_ms = 5000;
inline constexpr int message_ms = 4000;

}  // namespace display::host
