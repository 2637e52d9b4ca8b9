// The drawing surface: world mapping, clipping, boxes, text and scrolling,
// on the core alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "display/console.h"
#include "tests/core/core_run.h"
#include "tests/program_run.h"

namespace {

using display::Outcome;

Outcome draw(display::Program program) { return testing_support::run_on_core(program); }

TEST(WorldWindow, UnitWindowPutsIntegersOnPixels) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::set_world_window(-320, -240, 319, 239);
    display::plot_point(0, 0, 4);
    display::plot_point(-320, 239, 5);  // top left
    display::plot_point(319, -240, 6);  // bottom right
    display::plot_point(-238, 0, 7);
  });
  EXPECT_EQ(o.pixel(320, 239), 4);
  EXPECT_EQ(o.pixel(0, 0), 5);
  EXPECT_EQ(o.pixel(639, 479), 6);
  EXPECT_EQ(o.pixel(82, 239), 7);
}

// The orbit windows: scales 639/80 and 479/60 stored as singles, rounding
// of the exact products to nearest, ties to even.
struct MappedPoint {
  float x1, y1, x2, y2;
  display::ext x, y;
  int column, row;
};

void PrintTo(const MappedPoint& p, std::ostream* os) {
  *os << "(" << static_cast<double>(p.x) << ", " << static_cast<double>(p.y) << ") -> (" << p.column << ", " << p.row
      << ")";
}

class WorldMapping : public ::testing::TestWithParam<MappedPoint> {};

TEST_P(WorldMapping, RoundsToTheStatedPixel) {
  const MappedPoint p = GetParam();
  const auto o = draw([&] {
    display::set_graphics_mode();
    display::set_world_window(p.x1, p.y1, p.x2, p.y2);
    display::plot_point(p.x, p.y, 9);
  });
  EXPECT_EQ(o.pixel(p.column, p.row), 9);
  EXPECT_EQ(testing_support::count_colour(o, 9), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Windows, WorldMapping,
    ::testing::Values(
        // (0 + 40) * 7.98750019 = 319.50000763 -> 320; 479 - 30 * 7.98333311 = 239.50000667 -> 240
        MappedPoint{-40, -30, 40, 30, 0, 0, 320, 240},
        MappedPoint{-40, -30, 40, 30, 7, 0, 375, 240},
        MappedPoint{-40, -30, 40, 30, 3.4720001f, -4.6656404f, 347, 277},
        MappedPoint{-40, -30, 40, 30, -2.3312807f, -2.9889491f, 301, 263},
        MappedPoint{-40, -30, 40, 30, -2.5058980f, 2.7871909f, 299, 217},
        // 32 * 9.984375 = 319.5 exactly: the tie goes to the even 320.
        MappedPoint{-32, -24, 32, 24, 0, 0, 320, 239},
        // Corners given in any order.
        MappedPoint{40, 30, -40, -30, 7, 0, 375, 240}));
// clang-format on

// Coordinates all of one plain type (float, double, int, 16-bit int) are
// handed over as they are and widened inside: each lands where the same
// value as an ext does, in the drawing colour too.
TEST_P(WorldMapping, PlainCoordinatesDrawWhereTheirExtendedValuesDo) {
  const MappedPoint p = GetParam();
  const auto screen = [&](auto plot) {
    return draw([&] {
             display::set_graphics_mode();
             display::set_world_window(p.x1, p.y1, p.x2, p.y2);
             plot();
           })
        .pixels;
  };
  const float fx = static_cast<float>(p.x), fy = static_cast<float>(p.y);
  const double dx = static_cast<double>(p.x) + 1.0 / 3, dy = static_cast<double>(p.y) - 1.0 / 3;
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  using display::ext;
  EXPECT_EQ(screen([&] { display::plot_point(fx, fy, 9); }), screen([&] { display::plot_point(ext{fx}, ext{fy}, 9); }));
  EXPECT_EQ(screen([&] { display::plot_point(fx, fy); }), screen([&] { display::plot_point(ext{fx}, ext{fy}); }));
  EXPECT_EQ(screen([&] { display::plot_point(dx, dy, 9); }), screen([&] { display::plot_point(ext{dx}, ext{dy}, 9); }));
  EXPECT_EQ(screen([&] { display::plot_point(dx, dy); }), screen([&] { display::plot_point(ext{dx}, ext{dy}); }));
  EXPECT_EQ(screen([&] { display::plot_point(ix, iy, 9); }),
            screen([&] { display::plot_point(display::to_ext(ix), display::to_ext(iy), 9); }));
  const std::int16_t sx = static_cast<std::int16_t>(ix), sy = static_cast<std::int16_t>(iy);
  EXPECT_EQ(screen([&] { display::fill_box(sx, sy, ix + 1, iy - 1, 9); }), screen([&] {
              display::fill_box(display::to_ext(sx), display::to_ext(sy), display::to_ext(ix + 1),
                                display::to_ext(iy - 1), 9);
            }));
}

// Beyond 16-bit range, or NaN, a point of any type is not drawn.
TEST(Drawing, PlainCoordinatesOutOfRangeAreNotDrawn) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::plot_point(40000.0f, 10.0f, 9);
    display::plot_point(10.0, -40000.0, 9);
    display::plot_point(10.0f, std::numeric_limits<float>::quiet_NaN(), 9);
  });
  EXPECT_EQ(testing_support::count_colour(o, 9), 0);
}

TEST(Viewport, ClipsAndDrawsItsBorder) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::set_viewport(128, 32, 638, 478, 15);
    display::fill_box(0, 0, 639, 479, 2);
    display::plot_point(639, 479, 3);  // on the border: clipped
  });
  EXPECT_EQ(o.pixel(127, 100), 15);  // border one pixel outside
  EXPECT_EQ(o.pixel(639, 100), 15);
  EXPECT_EQ(o.pixel(300, 31), 15);
  EXPECT_EQ(o.pixel(300, 479), 15);
  EXPECT_EQ(o.pixel(639, 479), 15);
  EXPECT_EQ(o.pixel(128, 32), 2);  // the rectangle is inclusive
  EXPECT_EQ(o.pixel(638, 478), 2);
  EXPECT_EQ(o.pixel(126, 100), 0);  // outside: untouched
  EXPECT_EQ(o.pixel(300, 30), 0);
}

TEST(Viewport, BorderSidesOffTheScreenAreSkipped) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::set_viewport(0, 0, 100, 100, 4);
  });
  EXPECT_EQ(o.pixel(101, 50), 4);
  EXPECT_EQ(o.pixel(50, 101), 4);
  EXPECT_EQ(o.pixel(0, 0), 0);
  EXPECT_EQ(testing_support::count_colour(o, 4), 101 + 102);
}

TEST(ReadPoint, IsMinusOneOutsideTheViewport) {
  int inside = 0, outside = 0, beyond = 0;
  draw([&] {
    display::set_graphics_mode();
    display::set_viewport(10, 10, 20, 20, 1);
    display::plot_point(15, 15, 12);
    inside = display::read_point(15, 15);
    outside = display::read_point(9, 15);
    beyond = display::read_point(1e9, 15);
  });
  EXPECT_EQ(inside, 12);
  EXPECT_EQ(outside, -1);
  EXPECT_EQ(beyond, -1);
}

TEST(Drawing, ColoursUseTheirLowFourBits) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::plot_point(1, 1, -1);
    display::plot_point(2, 1, 18);
    display::plot_point(3, 1);       // the drawing colour
    display::plot_point(1e6, 1, 4);  // beyond 16-bit range: not drawn
    display::plot_point(0.5, 4, 4);  // ties to even: column 0
    display::plot_point(1.5, 4, 5);  // column 2
  });
  EXPECT_EQ(o.pixel(1, 1), 15);
  EXPECT_EQ(o.pixel(2, 1), 2);
  EXPECT_EQ(o.pixel(3, 1), 15);
  EXPECT_EQ(o.pixel(0, 4), 4);
  EXPECT_EQ(o.pixel(1, 4), 0);
  EXPECT_EQ(o.pixel(2, 4), 5);
}

TEST(Boxes, AnyCornerOrderGivesTheSameBox) {
  const auto a = draw([] {
    display::set_graphics_mode();
    display::draw_box(10, 20, 30, 40, 4);
    display::fill_box(100, 20, 110, 25, 6);
  });
  const auto b = draw([] {
    display::set_graphics_mode();
    display::draw_box(30, 40, 10, 20, 4);
    display::fill_box(110, 20, 100, 25, 6);
  });
  const auto c = draw([] {
    display::set_graphics_mode();
    display::draw_box(10, 40, 30, 20, 4);
    display::fill_box(100, 25, 110, 20, 6);
  });
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(a.pixels, c.pixels);
  EXPECT_EQ(testing_support::count_colour(a, 4), 2 * 21 + 2 * 19);  // the outline only
  EXPECT_EQ(testing_support::count_colour(a, 6), 11 * 6);
  EXPECT_EQ(a.pixel(20, 30), 0);
}

TEST(Boxes, AreClippedToTheViewport) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::set_viewport(128, 32, 638, 478, 15);
    display::fill_box(129, 32, 130, 479, 15);
    display::draw_box(600, 400, 700, 500, 5);
  });
  EXPECT_EQ(o.pixel(129, 478), 15);
  EXPECT_EQ(o.pixel(600, 450), 5);   // left side, inside
  EXPECT_EQ(o.pixel(620, 400), 5);   // top side, inside
  EXPECT_EQ(o.pixel(639, 400), 15);  // the border is not overwritten
}

TEST(Text, GlyphsFillTheirCellsAndTheDumpHoldsTheCharacters) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::fill_box(0, 0, 639, 479, 4);
    display::move_cursor(2, 3);
    display::print_text("H ");
  });
  // The cell of row 2, column 3 is pixels 16..23 across, 16..31 down: only 0 and 15.
  bool only_text_colours = true;
  int lit = 0;
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x < 32; ++x) {
      only_text_colours &= o.pixel(x, y) == 0 || o.pixel(x, y) == 15;
      lit += o.pixel(x, y) == 15;
    }
  EXPECT_TRUE(only_text_colours);
  EXPECT_GT(lit, 10);
  EXPECT_EQ(o.pixel(15, 20), 4);
  EXPECT_EQ(testing_support::text_row(o, 2), "  H");
  EXPECT_EQ(std::count(o.text.begin(), o.text.end(), '\n'), 30);
}

TEST(Text, WrapsAfterColumnEightyAndScrollsBelowRowThirty) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::plot_point(5, 20, 2);  // in text row 2: moves up to row 1 on a scroll
    display::plot_point(5, 5, 3);   // in text row 1: scrolls away
    display::move_cursor(29, 79);
    display::print_text("abc");  // a, b at 79, 80 of row 29; c at row 30
    display::new_line();         // below row 30: everything moves up a row
    display::print_text("d");
  });
  EXPECT_EQ(testing_support::text_row(o, 28), std::string(78, ' ') + "ab");
  EXPECT_EQ(testing_support::text_row(o, 29), "c");
  EXPECT_EQ(testing_support::text_row(o, 30), "d");
  EXPECT_EQ(o.pixel(5, 4), 2);
  EXPECT_EQ(o.pixel(5, 20), 0);
  EXPECT_EQ(testing_support::count_colour(o, 3), 0);
}

TEST(Text, TabAndSpacesWriteBlanks) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::print_text("abcdef");
    display::move_cursor(1, 2);
    display::spaces(2);
    display::tab_to(5);
    display::print_text("X");
    display::tab_to(3);  // behind the cursor: on the next row
    display::print_text("Y");
  });
  EXPECT_EQ(testing_support::text_row(o, 1), "a   Xf");
  EXPECT_EQ(testing_support::text_row(o, 2), "  Y");
}

TEST(Text, ClearScreenBlanksCellsAndHomesTheCursor) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::move_cursor(5, 5);
    display::print_text("gone");
    display::clear_screen();
    display::print_text("top");
  });
  EXPECT_EQ(o.text.substr(0, 4), "top\n");
  EXPECT_EQ(testing_support::text_row(o, 5), "");
}

TEST(TextMode, HasTwentyFiveRowsAndKeepsThePicture) {
  const auto o = draw([] {
    display::set_graphics_mode();
    display::plot_point(100, 100, 6);
    display::set_text_mode();
    display::print_text("Press any key");
  });
  EXPECT_TRUE(o.text_mode);
  EXPECT_EQ(std::count(o.text.begin(), o.text.end(), '\n'), 25);
  EXPECT_EQ(testing_support::text_row(o, 1), "Press any key");
  EXPECT_EQ(o.pixel(100, 100), 6);  // the last graphics screen shown
}

}  // namespace
