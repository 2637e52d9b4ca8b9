// Text on the screen: the cells, the cursor and the glyphs drawn for them.
#include <algorithm>
#include <cstring>

#include "display/console.h"
#include "display/core/number_text.h"
#include "private/state.h"
#include "private/text.h"

namespace display {
namespace detail {

namespace {

// One row per code from 32 to 126, each byte a line of eight pixels with the highest bit leftmost.
const std::uint8_t font[95][cell_height] = {
#include "font8x16.inc"
};

void scroll_up() {
  State& s = state();
  const int rows = rows_in_mode();
  char* grid = s.text_mode ? s.text_cells.data() : s.cells.data();
  // Source and target overlap, hence memmove. The cursor is left to the caller.
  std::memmove(grid, grid + text_columns, (rows - 1) * text_columns);
  std::memset(grid + (rows - 1) * text_columns, ' ', text_columns);
  if (!s.text_mode) {
    // The whole screen moves, picture included.
    const int shift = cell_height * screen_width;
    // One text row is 16 pixel lines. Each pixel is one byte, so the counts serve as byte counts.
    // The viewport plays no part.
    std::memmove(s.pixels.data(), s.pixels.data() + shift, s.pixels.size() - shift);
    std::memset(s.pixels.data() + s.pixels.size() - shift, 0, shift);
  }
}

void draw_glyph(std::uint8_t* pixels, int row, int column, char c) {
  const auto code = static_cast<unsigned char>(c);
  const std::uint8_t* glyph = (code >= 32 && code <= 126) ? font[code - 32] : font[0];
  std::uint8_t* top_left = pixels + ((row - 1) * cell_height) * screen_width + (column - 1) * cell_width;
  for (int y = 0; y < cell_height; ++y) {
    std::uint8_t* line = top_left + y * screen_width;
    for (int x = 0; x < cell_width; ++x) line[x] = (glyph[y] & (0x80 >> x)) ? 15 : 0;
  }
}

void next_row() {
  State& s = state();
  s.column = 1;
  // On the last row the text moves instead of the cursor, which stays on that row.
  if (s.row == rows_in_mode()) {
    scroll_up();
  } else {
    ++s.row;
  }
}

}  // namespace

void put_char(char c) {
  State& s = state();
  *cell(s.row, s.column) = c;
  if (!s.text_mode) draw_glyph(s.pixels.data(), s.row, s.column, c);
  // The wrap happens at once, not at the next character: filling the last cell of the last row
  // scrolls the screen.
  if (++s.column > text_columns) next_row();
}

void erase_char() {
  State& s = state();
  if (s.column > 1) {
    --s.column;
  } else if (s.row > 1) {
    --s.row;
    s.column = text_columns;
  } else {
    // At the top left there is no cell to go back to, and the cell under the cursor is kept.
    return;
  }
  *cell(s.row, s.column) = ' ';
  if (!s.text_mode) draw_glyph(s.pixels.data(), s.row, s.column, ' ');
}

}  // namespace detail

// Draws into the caller's buffer of width times height bytes and leaves the program's screen state
// alone.
void core::draw_text_box(std::uint8_t* pixels, int width, int height, const std::vector<std::string>& lines) {
  using namespace detail;
  constexpr int paper = 1, ink = 15, margin = 8;
  std::size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  // Two lines, the longer of 10 characters, give 10 * 8 + 16 = 96 by 2 * 16 + 16 = 48 pixels; on
  // 640 by 480 the box starts at 272, 216.
  const int box_width = static_cast<int>(longest) * cell_width + 2 * margin;
  const int box_height = static_cast<int>(lines.size()) * cell_height + 2 * margin;
  // A box larger than the buffer starts at 0 and is cut off at the right and bottom, which the
  // loop limits below see to.
  const int left = std::max(0, (width - box_width) / 2), top = std::max(0, (height - box_height) / 2);
  for (int y = top; y < std::min(height, top + box_height); ++y)
    for (int x = left; x < std::min(width, left + box_width); ++x) {
      const bool edge = y == top || y == top + box_height - 1 || x == left || x == left + box_width - 1;
      pixels[y * width + x] = edge ? ink : paper;
    }
  for (std::size_t row = 0; row < lines.size(); ++row)
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      const auto code = static_cast<unsigned char>(lines[row][column]);
      const std::uint8_t* glyph = (code >= 32 && code <= 126) ? font[code - 32] : font[0];
      const int x0 = left + margin + static_cast<int>(column) * cell_width;
      const int y0 = top + margin + static_cast<int>(row) * cell_height;
      for (int y = 0; y < cell_height && y0 + y < height; ++y)
        for (int x = 0; x < cell_width && x0 + x < width; ++x)
          if (glyph[y] & (0x80 >> x)) pixels[(y0 + y) * width + x0 + x] = ink;
    }
}

namespace detail {

Frame current_frame(std::vector<std::uint8_t>& text_buffer) {
  State& s = state();
  if (!s.text_mode) return {s.pixels.data(), screen_width, screen_height};
  // The text screen is 25 * 16 = 400 lines high. The frame is built on this buffer's data, so the
  // buffer must stay unchanged while the frame is in use.
  text_buffer.assign(screen_width * mode_text_rows * cell_height, 0);
  for (int row = 1; row <= mode_text_rows; ++row)
    for (int column = 1; column <= text_columns; ++column)
      draw_glyph(text_buffer.data(), row, column, s.text_cells[(row - 1) * text_columns + column - 1]);
  return {text_buffer.data(), screen_width, mode_text_rows * cell_height};
}

}  // namespace detail

std::string core::text_dump() {
  using namespace detail;
  const State& s = state();
  const int rows = s.text_mode ? mode_text_rows : graphics_rows;
  const char* grid = s.text_mode ? s.text_cells.data() : s.cells.data();
  std::string dump;
  for (int row = 0; row < rows; ++row) {
    std::string line(grid + row * text_columns, text_columns);
    // For a blank row the search gives npos, and npos + 1 is 0, so the whole row is erased and
    // only the line end remains.
    line.erase(line.find_last_not_of(' ') + 1);
    dump += line;
    dump += '\n';
  }
  return dump;
}

using namespace detail;

void move_cursor(int row, int column) {
  check_faults();
  if (row < 1 || row > rows_in_mode() || column < 1 || column > text_columns)
    fault("invalid operation (cursor outside the text screen)");
  state().row = row;
  state().column = column;
}

void print_text(std::string_view text) {
  check_faults();
  touched();
  // Control characters have no effect of their own: a line feed is stored in a cell and drawn as a
  // blank.
  for (char c : text) put_char(c);
}

void new_line() {
  check_faults();
  touched();
  next_row();
}

void tab_to(int column) {
  check_faults();
  touched();
  if (column < 1 || column > text_columns) fault("invalid operation (tab outside the text screen)");
  // From column 10, a tab to 5 goes to the next row and writes blanks in columns 1 to 4. A tab to
  // the current column does nothing. The blanks overwrite what stood there.
  if (state().column > column) next_row();
  while (state().column < column) put_char(' ');
}

void spaces(int count) {
  check_faults();
  touched();
  // A count of zero or less prints nothing; a large one wraps and scrolls like other text.
  for (int i = 0; i < count; ++i) put_char(' ');
}

void print_number(float value) { print_text(number_text(value)); }
void print_number(double value) { print_text(number_text(value)); }

void print_formatted(std::string_view picture, double value) { print_text(formatted_text(picture, value)); }

}  // namespace display
