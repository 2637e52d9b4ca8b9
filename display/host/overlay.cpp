/*
 * Draws marks straight into a picture of one byte a pixel, and builds the lines of text that tell
 * a user where they are and what the keys do. The drawing half goes through one clipping pixel
 * writer, so marks may lie partly or wholly outside the picture. The text half touches no pixels:
 * it returns strings, with numbers cut to the precision that one pixel of the view can show and
 * prose wrapped to a width counted in bytes. Nothing is kept between calls.
 */
#include "display/host/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "display/core/run.h"
#include "display/host/glosses.h"

namespace display::host {

namespace {

constexpr int paper = 1, ink = 15, margin = 4;
constexpr int cell_width = 8, cell_height = 16;  // the text cells
// Drops a point outside the picture instead of writing it, so callers need not clip. Pixels lie
// row by row with no padding: the byte for (x, y) is at y * width + x.
void put(std::uint8_t* pixels, int width, int height, int x, int y, int colour) {
  if (x >= 0 && x < width && y >= 0 && y < height) pixels[y * width + x] = static_cast<std::uint8_t>(colour);
}

// Lines of text in a framed box whose bottom right corner is (right, bottom).
void message_box(std::uint8_t* pixels, int width, int height, const std::vector<std::string>& lines, int right,
                 int bottom) {
  std::size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  // The margin counts on both sides and includes the one-pixel frame: 10 characters give 10 * 8 +
  // 8 = 88 pixels.
  const int box_width = static_cast<int>(longest) * cell_width + 2 * margin;
  const int box_height = static_cast<int>(lines.size()) * cell_height + 2 * margin;
  // The right and bottom corner is inside the box, hence the + 1: right 639 and width 88 give left
  // 552. A box too big for the picture starts at 0, so that the beginnings of its lines stay
  // visible and the far end is clipped.
  const int left = std::max(0, right - box_width + 1), top = std::max(0, bottom - box_height + 1);
  for (int y = top; y < top + box_height; ++y)
    for (int x = left; x < left + box_width; ++x) {
      const bool edge = y == top || y == top + box_height - 1 || x == left || x == left + box_width - 1;
      put(pixels, width, height, x, y, edge ? ink : paper);
    }
  for (std::size_t row = 0; row < lines.size(); ++row)
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      // One byte for each of the 16 rows, the highest bit being the leftmost pixel.
      const std::uint8_t* glyph = core::glyph_rows(lines[row][column]);
      const int x0 = left + margin + static_cast<int>(column) * cell_width;
      const int y0 = top + margin + static_cast<int>(row) * cell_height;
      for (int y = 0; y < cell_height; ++y)
        for (int x = 0; x < cell_width; ++x)
          if (glyph[y] & (0x80 >> x)) put(pixels, width, height, x0 + x, y0 + y, ink);
    }
}

}  // namespace

// Overwrites the pixels in place without saving what was there. Later marks cover earlier ones:
// the box, the cursor, the messages, then the help.
void draw_overlay(std::uint8_t* pixels, int width, int height, const Overlay& overlay) {
  if (overlay.box) {
    // Every other pixel in white, so that it shows on any picture but the
    // brightest without hiding what lies under it.
    const int x1 = std::min(overlay.box_x1, overlay.box_x2), x2 = std::max(overlay.box_x1, overlay.box_x2);
    // The corners may come in any order, as a drag can go up or left; the loops below need them
    // sorted.
    const int y1 = std::min(overlay.box_y1, overlay.box_y2), y2 = std::max(overlay.box_y1, overlay.box_y2);
    for (int x = x1; x <= x2; x += 2) {
      put(pixels, width, height, x, y1, ink);
      put(pixels, width, height, x, y2, ink);
    }
    for (int y = y1; y <= y2; y += 2) {
      put(pixels, width, height, x1, y, ink);
      put(pixels, width, height, x2, y, ink);
    }
  }
  if (overlay.cursor) {
    // The bottom two lines of the cell, as a terminal's underline cursor.
    const int x0 = (overlay.cursor_column - 1) * cell_width, y0 = overlay.cursor_row * cell_height;
    for (int y = y0 - 2; y < y0; ++y)
      for (int x = x0; x < x0 + cell_width; ++x) put(pixels, width, height, x, y, ink);
  }
  if (!overlay.messages.empty()) message_box(pixels, width, height, overlay.messages, width - 1, height - 1);
  if (!overlay.help.empty()) core::draw_text_box(pixels, width, height, overlay.help);
}

// Enough decimals that a step of one pixel changes the text: a pixel of 0.0125 has -log10 of about
// 1.9, rounded up to 2 decimals. A pixel size that is zero, negative or not finite gives 6.
std::string plane_coordinate(double value, double pixel) {
  constexpr std::size_t widest = 24;
  const bool known = pixel > 0 && std::isfinite(pixel);
  const int decimals = known ? std::clamp(static_cast<int>(std::ceil(-std::log10(pixel))), 0, 17) : 6;
  // Holds the longest fixed form: a sign, 309 digits, the point and 17 decimals.
  char text[400];
  std::snprintf(text, sizeof text, "%+.*f", decimals, value);
  if (std::string(text).size() <= widest) return text;
  // At least one pixel, so that the logarithm is never taken of zero and the count of orders does
  // not go negative.
  const double magnitude = std::max(std::abs(value), pixel);
  // For a value of 3e30 and a pixel of 1e28, 2.48 orders round up to 3, and one more makes 4
  // digits: +3.000e+30.
  const double orders = known ? std::ceil(std::log10(magnitude) - std::log10(pixel)) + 1 : 17;
  const int digits = static_cast<int>(std::clamp(orders, 1.0, 17.0));
  std::snprintf(text, sizeof text, "%+.*e", digits - 1, value);
  return text;
}

std::vector<std::string> where_lines(const PlaneView& view, const Progress& progress, const int* pointer) {
  const double column_width = view.half_columns > 0 ? view.half_width / view.half_columns : 0;
  const double row_height = view.half_rows > 0 ? view.half_height / view.half_rows : 0;
  // The far edges are left out: a centre of 320 and a half of 160 take columns 160 to 479. A null
  // pointer counts as outside, and the centre is shown instead.
  const bool over = pointer && pointer[0] >= view.centre_column - view.half_columns &&
                    pointer[0] < view.centre_column + view.half_columns &&
                    pointer[1] >= view.centre_row - view.half_rows && pointer[1] < view.centre_row + view.half_rows;
  std::vector<std::string> lines;
  if (over) {
    lines.push_back("x " +
                    plane_coordinate(view.centre_x + (pointer[0] - view.centre_column) * column_width, column_width));
    // Rows count downwards while y grows upwards, hence the minus.
    lines.push_back("y " + plane_coordinate(view.centre_y - (pointer[1] - view.centre_row) * row_height, row_height));
  } else {
    lines.push_back("cx " + plane_coordinate(view.centre_x, column_width));
    lines.push_back("cy " + plane_coordinate(view.centre_y, row_height));
  }
  char text[64];
  // Also keeps the division below from a zero step count. The percentage is cut, not rounded: 199
  // of 200 steps show 99%.
  if (progress.pass > 0 && progress.steps > 0) {
    std::snprintf(text, sizeof text, "pass %d of %d, %ld%%", progress.pass, progress.passes,
                  progress.done * 100 / progress.steps);
  } else {
    std::snprintf(text, sizeof text, "half-width %.4g", view.half_width);
  }
  lines.emplace_back(text);
  return lines;
}

// Any run of white space, line breaks included, becomes one space, and blank text gives no lines.
// The width must be above 0, or cutting a long word would never end.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width) {
  std::istringstream words{std::string(text)};
  std::vector<std::string> lines;
  std::string line, word;
  while (words >> word) {
    // A word longer than a line (a long path) is cut into lines of its own.
    for (; word.size() > width; word.erase(0, width)) {
      // What was gathered so far goes out first, to keep the words in order.
      if (!line.empty()) lines.push_back(line);
      line.clear();
      lines.push_back(word.substr(0, width));
    }
    if (word.empty()) continue;
    // The 1 is the joining space: at width 10, words of 4 and 5 letters share a line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> help_lines(std::string_view program_input, std::string_view glosses) {
  constexpr std::size_t width = 74;
  std::vector<std::string> lines;
  if (!program_input.empty()) {
    lines.push_back("The program");
    // The indent comes on top of the width, so a line can reach 76 characters.
    for (auto& line : wrap_words(program_input, width)) lines.push_back("  " + line);
    lines.push_back("");
  }
  // Each text as the screen shows it, its meaning beside it, or below it
  // where both do not fit a line.
  if (const std::vector<Gloss> pairs = glosses_of(glosses); !pairs.empty()) {
    lines.push_back("On the screen, in English");
    for (const Gloss& gloss : pairs) {
      const std::string quoted = "\"" + gloss.text + "\"";
      // The 2 is the gap between text and meaning: a quoted text of 20 leaves 52 for the meaning.
      if (quoted.size() + 2 + gloss.meaning.size() <= width) {
        lines.push_back("  " + quoted + "  " + gloss.meaning);
      } else {
        for (auto& line : wrap_words(quoted, width)) lines.push_back("  " + line);
        // Four less in width for four more of indent, so both parts end at the same right edge.
        for (auto& line : wrap_words(gloss.meaning, width - 4)) lines.push_back("      " + line);
      }
    }
    lines.push_back("");
  }
  // These lines are added as they stand, without wrapping, so a new one must be kept short by
  // hand.
  for (const char* line : {
           "The window",
           "  Pause, Ctrl+P    pause, go on (keys typed meanwhile wait for it)",
           "  Ctrl+-, Ctrl+=   slower, faster        Ctrl+0     full speed",
           "  Alt+Enter        fullscreen on, off    Ctrl+S     save the screen",
           "  Ctrl+H           show, hide this list",
           "  Ctrl+Z           back a picture        Ctrl+Y     forward again",
           "  Ctrl+L           copy the keys and the web link",
           "",
           "The pointer",
           "  click            any key, where the program waits for one",
           "  In the explorer's picture:",
           "  click            arrows: the frame's centre to the pointer",
           "  drag a box       F5/F6 to the nearest size, then arrows",
           "  wheel            F5 (away), F6 (towards you)",
           "  double click     in by two at the pointer (F5 to half, arrows, F7);",
           "                   on a placed frame: the frame to the pointer, F7",
           "  right click      out by two round the pointer (F6 to twice, arrows, F7)",
       })
    lines.emplace_back(line);
  return lines;
}

}  // namespace display::host
