// What a window draws over the program's screen: the list of keys fits the
// screen, the messages stand in the corner the window tests leave out of
// their comparisons, and nothing is drawn beyond the marks themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/host/overlay.h"
#include "display/screen.h"

namespace {

using display::host::Overlay;

// Longer than the longest program input there is (the explorer's).
const std::string long_words = [] {
  std::string words;
  for (int i = 0; i < 80; ++i) words += "words ";
  return words;
}();

TEST(WindowMarks, TheListOfKeysFitsTheScreen) {
  for (const std::string& input : {std::string(), long_words}) {
    const auto lines = display::host::help_lines(input);
    // 8 x 16 cells inside a margin of 8 pixels: 78 columns, 29 rows.
    EXPECT_LE(lines.size(), 29u) << input.size();
    for (const auto& line : lines) EXPECT_LE(line.size(), 78u) << line;
  }
}

TEST(WindowMarks, WrapKeepsWordsWholeButCutsThoseLongerThanALine) {
  EXPECT_EQ(display::host::wrap_words("one two three four", 9), (std::vector<std::string>{"one two", "three", "four"}));
  // A path longer than the line is cut, so that all of it is on the screen.
  EXPECT_EQ(display::host::wrap_words("saved /a/very/long/path.png x", 10),
            (std::vector<std::string>{"saved", "/a/very/lo", "ng/path.pn", "g x"}));
  EXPECT_EQ(display::host::wrap_words("0123456789", 10), (std::vector<std::string>{"0123456789"}));
  EXPECT_TRUE(display::host::wrap_words("   ", 10).empty());
}

// The messages the window gives (three lines at most at once, the longest
// "ended: press a key or click") stay in the bottom right 232 x 64 pixels.
TEST(WindowMarks, MessagesStayInTheirCorner) {
  std::vector<std::uint8_t> pixels(display::screen_width * display::screen_height, 0);
  Overlay overlay;
  overlay.messages = {"ended: press a key or click", "1000000 calls/s", "Ctrl+H: keys"};
  display::host::draw_overlay(pixels.data(), display::screen_width, display::screen_height, overlay);
  int drawn_outside = 0, drawn_inside = 0;
  for (int y = 0; y < display::screen_height; ++y)
    for (int x = 0; x < display::screen_width; ++x) {
      const bool corner = x >= display::screen_width - 232 && y >= display::screen_height - 64;
      if (pixels[y * display::screen_width + x] != 0) ++(corner ? drawn_inside : drawn_outside);
    }
  EXPECT_EQ(drawn_outside, 0);
  EXPECT_GT(drawn_inside, 0);
}

// The text cursor: the bottom two lines of its cell, and nothing else.
TEST(WindowMarks, TheCursorUnderlinesItsCell) {
  std::vector<std::uint8_t> pixels(display::screen_width * display::screen_height, 0);
  Overlay overlay;
  overlay.cursor = true;
  overlay.cursor_row = 3;
  overlay.cursor_column = 54;
  display::host::draw_overlay(pixels.data(), display::screen_width, display::screen_height, overlay);
  for (int y = 0; y < display::screen_height; ++y)
    for (int x = 0; x < display::screen_width; ++x) {
      // Row 3 is pixels 32..47, column 54 is 424..431.
      const bool under = x >= 424 && x <= 431 && (y == 46 || y == 47);
      ASSERT_EQ(pixels[y * display::screen_width + x], under ? 15 : 0) << x << ", " << y;
    }
}

}  // namespace
