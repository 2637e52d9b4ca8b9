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

// A coordinate has the decimals that tell neighbouring pixels apart, up to
// what a double holds; too wide for the corner, it takes the exponent form.
TEST(WhereMarks, CoordinatesTellPixelsApart) {
  struct Case {
    double value, pixel;
    const char* text;
  };
  const Case cases[] = {
      {-0.75, 1.6 / 256, "-0.750"},                 // the explorer's first view: 0.00625 a pixel
      {0, 1.6 / 256, "+0.000"},                     // signed, so that columns line up
      {0.1318259042, 2e-9, "+0.131825904"},         // a deep view: 9 decimals
      {-1.2345, 250, "-1"},                         // pixels wider than 1: no decimals
      {-0.75, 6e-18, "-0.75000000000000000"},       // beyond a double's digits: 17 decimals at most
      {3e30, 1e20, "+3.00000000000e+30"},           // too wide fixed: the digits the pixel needs
      {1e300, 1e-300, "+1.0000000000000001e+300"},  // and never more than 17 of them
  };
  for (const Case& c : cases)
    EXPECT_EQ(display::host::plane_coordinate(c.value, c.pixel), c.text) << c.value << " " << c.pixel;
}

// The explorer's view: column 384 and row 256 at the centre, D and H to the
// picture's sides (256 columns, 224 rows).
TEST(WhereMarks, ThePointUnderThePointerOrTheCentreAndThePass) {
  const display::PlaneView first{-0.75, 0, 1.6, 1.4, 384, 256, 256, 224};
  const int top_left[] = {128, 32}, right_of[] = {640, 256}, panel[] = {127, 256};
  // Pass 3 is 64 x 56 = 3584 blocks; 1434 of them are 40 per cent.
  const display::Progress drawing{3, 6, 1434, 3584}, done{};
  struct Case {
    const int* pointer;
    display::Progress progress;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {nullptr, drawing, {"cx -0.750", "cy +0.000", "pass 3 of 6, 40%"}},
      {top_left, done, {"x -2.350", "y +1.400", "half-width 1.6"}},  // -0.75 - 1.6, 0 + 1.4
      {right_of, done, {"cx -0.750", "cy +0.000", "half-width 1.6"}},
      {panel, {6, 6, 229376, 229376}, {"cx -0.750", "cy +0.000", "pass 6 of 6, 100%"}},
  };
  for (const Case& c : cases) EXPECT_EQ(display::host::where_lines(first, c.progress, c.pointer), c.lines);
  // Whatever the view, the lines fit the marks' corner beside the prefix.
  for (const display::PlaneView& view :
       {display::PlaneView{1e300, -1e300, 1e-300, 1e-300, 384, 256, 256, 224},
        display::PlaneView{-0.743643887037151, 0.131825904205330, 1e-15, 8.75e-16, 384, 256, 256, 224},
        display::PlaneView{-1e308, 1e308, 1e308, 1e308, 384, 256, 256, 224}})
    for (const int* pointer : {static_cast<const int*>(nullptr), top_left})
      for (const std::string& line : display::host::where_lines(view, drawing, pointer))
        EXPECT_LE(line.size(), 27u) << line;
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
