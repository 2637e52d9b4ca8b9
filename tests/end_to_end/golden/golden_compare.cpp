// Compares two screenshots by palette index, pixel for pixel.
//
//   golden_compare EXPECTED.png ACTUAL.png DIFF.png
//
// Exit status 0 when every pixel has the same colour number. Otherwise it
// says how many pixels differ, where, and shows the first few; writes
// DIFF.png (differing pixels white, the others in the expected picture's
// colours dimmed to dark grey or black) and exits with 1. Status 2 when a
// file cannot be read.
#include <algorithm>
#include <iostream>
#include <string>

#include "display/host/png.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: golden_compare EXPECTED.png ACTUAL.png DIFF.png\n";
    return 2;
  }
  display::Pixels expected{}, actual{};
  std::string error;
  if (!display::read_png(argv[1], expected, error) || !display::read_png(argv[2], actual, error)) {
    std::cerr << error << '\n';
    return 2;
  }

  constexpr int width = display::screen_width, height = display::screen_height;
  long differing = 0;
  int first_column = width, last_column = -1, first_row = height, last_row = -1;
  display::Pixels diff{};
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const int at = row * width + column;
      if (expected[at] == actual[at]) {
        diff[at] = expected[at] == 0 ? 0 : 8;
        continue;
      }
      diff[at] = 15;
      if (++differing <= 5)
        std::cerr << "  column " << column << ", row " << row << ": colour " << int(actual[at]) << ", expected "
                  << int(expected[at]) << '\n';
      first_column = std::min(first_column, column);
      last_column = std::max(last_column, column);
      first_row = std::min(first_row, row);
      last_row = std::max(last_row, row);
    }
  if (differing == 0) return 0;

  std::cerr << differing << " pixels differ, within columns " << first_column << " to " << last_column << " and rows "
            << first_row << " to " << last_row << '\n';
  if (!display::write_png(argv[3], diff, error)) std::cerr << error << '\n';
  return 1;
}
