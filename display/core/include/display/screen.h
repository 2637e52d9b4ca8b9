// The one drawing surface of every program: 640 x 480 pixels of colour
// numbers (0..15, the standard 16-colour palette), a viewport that clips,
// and an optional world window that maps real coordinates to pixels.
#pragma once

#include <concepts>
#include <cstdint>

#include "display/numbers/ext.h"
#include "display/numbers/ext_on_doubles.h"

namespace display {

// Extended precision (display/numbers/ext.h): every formula is evaluated in
// `ext` and rounded only where it is stored into a float, a double or a
// 16-bit integer. Where `ext` is the software type, an inner loop may take
// the extended type's products and sums of doubles on doubles alone, the
// same bits where they are covered (display/numbers/ext_on_doubles.h).

inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;
inline constexpr int default_colour = 15;

// Graphics mode: 640 x 480, 30 x 80 text cells, viewport the whole screen,
// no world window, drawing colour 15. Clears pixels and text.
void set_graphics_mode();
// The 80 x 25 text screen. The graphics picture is kept (screenshots show it).
void set_text_mode();
// Fills the viewport with colour 0, blanks every text cell, cursor to 1,1.
void clear_screen();

// World coordinates: the pairs are sorted, the y axis points up.
void set_world_window(float x1, float y1, float x2, float y2);
// Clip rectangle in absolute pixels, with a one-pixel border outside it.
void set_viewport(int x1, int y1, int x2, int y2, int border_colour);

// Points outside the viewport, or beyond 16-bit range, are not drawn.
// A colour uses its low four bits only.
void plot_point(ext x, ext y, int colour);
void plot_point(ext x, ext y);  // in the drawing colour
void draw_box(ext x1, ext y1, ext x2, ext y2, int colour);
void fill_box(ext x1, ext y1, ext x2, ext y2, int colour);

// Coordinates that are all floats, all doubles or all integers are handed
// over as they are, in registers, and widened to ext inside (exactly, so
// the pixels are those of the calls above); an extended argument goes
// through memory, and its 80-bit store and load cost more than a point's
// drawing.
template <typename T>
concept plain_coordinate =
    std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, int> || std::same_as<T, std::int16_t>;

namespace detail {
void plot_point_of(float x, float y, int colour);
void plot_point_of(double x, double y, int colour);
void plot_point_of(int x, int y, int colour);
void plot_point_of(float x, float y);
void plot_point_of(double x, double y);
void plot_point_of(int x, int y);
void fill_box_of(int x1, int y1, int x2, int y2, int colour);
}  // namespace detail

template <plain_coordinate T>
inline void plot_point(T x, T y, int colour) {
  detail::plot_point_of(x, y, colour);
}
template <plain_coordinate T>
inline void plot_point(T x, T y) {
  detail::plot_point_of(x, y);
}
template <plain_coordinate T>
  requires std::integral<T>
inline void fill_box(T x1, T y1, T x2, T y2, int colour) {
  detail::fill_box_of(x1, y1, x2, y2, colour);
}
// The colour number at a point, or -1 outside the viewport.
int read_point(ext x, ext y);

}  // namespace display
