/*
 * Draws into the screen kept in the shared State and switches it between graphics and text mode. A
 * drawing call goes through begin_drawing, which raises pending faults and marks the screen as
 * changed, then through to_pixel, which applies the world window, and last through the viewport's
 * clipping. The world window maps onto the whole screen, not onto the viewport, which merely cuts
 * off what falls outside it. In text mode a drawing call still counts as activity but leaves the
 * pixels alone.
 */
#include "display/screen.h"

#include <algorithm>
#include <cmath>

#include "private/state.h"

namespace display {
namespace detail {

namespace {

// A point in pixels, or nothing when it is NaN or beyond 16-bit range.
struct Pixel {
  int column;
  int row;
};

// Inlined: long double arguments handed on through the stack stall the loads.
[[gnu::always_inline]] inline std::optional<Pixel> to_pixel(ext x, ext y) {
  const State& s = state();
  ext column = x;
  ext row = y;
  if (s.window) {
    column = (x - s.x_min) * s.scale_x;
    // World y grows upwards and rows grow downwards, so y_min lands on row 479. With y from 0 to
    // 10, scale_y is about 47.9 and y = 2.5 gives 479 - 119.75 = 359.25, row 359.
    row = static_cast<ext>(screen_height - 1) - (y - s.y_min) * s.scale_y;
  }
  Pixel p{};
  // Ties go to even: 2.5 becomes 2 and 3.5 becomes 4. A point off the screen but in 16-bit range
  // is still returned, so callers must clip it.
  if (!nearest_int16(column, p.column) || !nearest_int16(row, p.row)) return std::nullopt;
  return p;
}

bool in_viewport(int column, int row) {
  const State& s = state();
  return column >= s.view_x1 && column <= s.view_x2 && row >= s.view_y1 && row <= s.view_y2;
}

void set_pixel(int column, int row, int colour) {
  // Nothing is checked here: column and row must already be clipped to the screen. The colour
  // keeps its low four bits, so 17 is stored as 1.
  state().pixels[row * screen_width + column] = static_cast<std::uint8_t>(colour & 15);
}

// The filled rectangle between two pixel corners, clipped to `clip`.
void fill_clipped(int x1, int y1, int x2, int y2, int colour, int cx1, int cy1, int cx2, int cy2) {
  // Sorted before clipping, because a rectangle wholly outside then ends up with its start past
  // its end (700..710 becomes 700..639) and the loops draw nothing.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, cx1);
  x2 = std::min(x2, cx2);
  y1 = std::max(y1, cy1);
  y2 = std::min(y2, cy2);
  for (int row = y1; row <= y2; ++row)
    for (int column = x1; column <= x2; ++column) set_pixel(column, row, colour);
}

void fill_in_viewport(int x1, int y1, int x2, int y2, int colour) {
  const State& s = state();
  fill_clipped(x1, y1, x2, y2, colour, s.view_x1, s.view_y1, s.view_x2, s.view_y2);
}

// Both corners of a box in pixels, or nothing if either cannot be placed.
// Inlined, for the reason of to_pixel.
[[gnu::always_inline]] inline bool box_corners(ext x1, ext y1, ext x2, ext y2, Pixel& a, Pixel& b) {
  auto first = to_pixel(x1, y1);
  auto second = to_pixel(x2, y2);
  if (!first || !second) return false;
  a = *first;
  b = *second;
  return true;
}

// A service that draws: faults first, then the screen counts as touched.
bool begin_drawing() {
  // Comes before touched(), so a call that ends in a fault leaves the idle count and the dirty
  // flag as they were.
  check_faults_fast();
  touched();
  return !state().text_mode;
}

}  // namespace

int rows_in_mode() { return state().text_mode ? mode_text_rows : graphics_rows; }

char* cell(int row, int column) {
  State& s = state();
  char* grid = s.text_mode ? s.text_cells.data() : s.cells.data();
  // Rows and columns count from 1: row 2, column 1 is index 80. The caller keeps both in range for
  // the current mode.
  return grid + (row - 1) * text_columns + (column - 1);
}

}  // namespace detail

using namespace detail;

void set_graphics_mode() {
  check_faults();
  State& s = state();
  s.text_mode = false;
  s.pixels.fill(0);
  s.cells.fill(' ');
  s.view_x1 = 0;
  s.view_y1 = 0;
  s.view_x2 = screen_width - 1;
  s.view_y2 = screen_height - 1;
  s.window = false;
  s.drawing_colour = default_colour;
  s.row = 1;
  s.column = 1;
  // Last, since the host may take a frame inside this call and should then find the finished blank
  // screen.
  touched();
}

void set_text_mode() {
  check_faults();
  State& s = state();
  // Pixels, viewport and world window stay as they are; set_graphics_mode is what resets them.
  s.text_mode = true;
  s.text_cells.fill(' ');
  s.row = 1;
  s.column = 1;
  touched();
}

void clear_screen() {
  check_faults();
  State& s = state();
  if (s.text_mode) {
    s.text_cells.fill(' ');
  } else {
    s.cells.fill(' ');
    // The text grid is blanked whole but pixels just inside the viewport, so a border drawn around
    // it survives.
    fill_in_viewport(s.view_x1, s.view_y1, s.view_x2, s.view_y2, 0);
  }
  s.row = 1;
  s.column = 1;
  touched();
}

void set_world_window(float x1, float y1, float x2, float y2) {
  check_faults();
  // Equal edges would make the divisions below divide by zero. The order of the corners does not
  // matter.
  if (x1 == x2 || y1 == y2) fault("invalid operation (world window of zero width or height)");
  State& s = state();
  const float x_max = std::max(x1, x2);
  const float y_max = std::max(y1, y2);
  s.x_min = std::min(x1, x2);
  s.y_min = std::min(y1, y2);
  // 640 columns have 639 steps between them: for x from 0 to 100 the scale is about 6.39, which
  // puts 100 on column 639.
  s.scale_x = display::to_float(static_cast<ext>(screen_width - 1) / (static_cast<ext>(x_max) - s.x_min));
  s.scale_y = display::to_float(static_cast<ext>(screen_height - 1) / (static_cast<ext>(y_max) - s.y_min));
  s.window = true;
  // A fault left pending by the scale arithmetic surfaces here, not in some later call.
  check_faults();
}

void set_viewport(int x1, int y1, int x2, int y2, int border_colour) {
  check_faults();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2 || x1 < 0 || y1 < 0 || x2 >= screen_width || y2 >= screen_height)
    fault("invalid operation (viewport outside the screen or empty)");
  State& s = state();
  s.view_x1 = x1;
  s.view_y1 = y1;
  s.view_x2 = x2;
  s.view_y2 = y2;
  touched();
  // The new viewport is kept even in text mode, but no border is drawn.
  if (s.text_mode) return;
  // The border lies one pixel outside; sides off the screen are skipped.
  const int left = x1 - 1, right = x2 + 1, top = y1 - 1, bottom = y2 + 1;
  const int last_column = screen_width - 1, last_row = screen_height - 1;
  // Clipped to the screen, not the viewport, which would cut the border away. For columns 0..639
  // and rows 100..200, the sides at -1 and 640 are skipped and rows 99 and 201 are drawn.
  if (top >= 0) fill_clipped(left, top, right, top, border_colour, 0, 0, last_column, last_row);
  if (bottom <= last_row) fill_clipped(left, bottom, right, bottom, border_colour, 0, 0, last_column, last_row);
  if (left >= 0) fill_clipped(left, top, left, bottom, border_colour, 0, 0, last_column, last_row);
  if (right <= last_column) fill_clipped(right, top, right, bottom, border_colour, 0, 0, last_column, last_row);
}

namespace detail {
namespace {

// Inlined into every kind of coordinates' call, for the reason of to_pixel.
[[gnu::always_inline]] inline void plot_at(ext x, ext y, int colour) {
  if (!begin_drawing()) return;
  const auto p = to_pixel(x, y);
  if (p && in_viewport(p->column, p->row)) set_pixel(p->column, p->row, colour);
}

[[gnu::always_inline]] inline void fill_box_at(ext x1, ext y1, ext x2, ext y2, int colour) {
  if (!begin_drawing()) return;
  Pixel a{}, b{};
  if (!box_corners(x1, y1, x2, y2, a, b)) return;
  fill_in_viewport(a.column, a.row, b.column, b.row, colour);
}

}  // namespace
}  // namespace detail

void plot_point(ext x, ext y, int colour) { plot_at(x, y, colour); }

void plot_point(ext x, ext y) { plot_at(x, y, state().drawing_colour); }

namespace detail {

void plot_point_of(float x, float y, int colour) { plot_at(ext{x}, ext{y}, colour); }
void plot_point_of(double x, double y, int colour) { plot_at(ext{x}, ext{y}, colour); }
void plot_point_of(int x, int y, int colour) { plot_at(to_ext(x), to_ext(y), colour); }
void plot_point_of(float x, float y) { plot_at(ext{x}, ext{y}, state().drawing_colour); }
void plot_point_of(double x, double y) { plot_at(ext{x}, ext{y}, state().drawing_colour); }
void plot_point_of(int x, int y) { plot_at(to_ext(x), to_ext(y), state().drawing_colour); }
void fill_box_of(int x1, int y1, int x2, int y2, int colour) {
  fill_box_at(to_ext(x1), to_ext(y1), to_ext(x2), to_ext(y2), colour);
}

}  // namespace detail

void draw_box(ext x1, ext y1, ext x2, ext y2, int colour) {
  if (!begin_drawing()) return;
  Pixel a{}, b{};
  if (!box_corners(x1, y1, x2, y2, a, b)) return;
  // Four fills one pixel thick, each clipped by itself, so a box partly outside the viewport shows
  // the parts of its sides that lie inside.
  fill_in_viewport(a.column, a.row, b.column, a.row, colour);
  fill_in_viewport(a.column, b.row, b.column, b.row, colour);
  fill_in_viewport(a.column, a.row, a.column, b.row, colour);
  fill_in_viewport(b.column, a.row, b.column, b.row, colour);
}

void fill_box(ext x1, ext y1, ext x2, ext y2, int colour) { fill_box_at(x1, y1, x2, y2, colour); }

int read_point(ext x, ext y) {
  // No touched() here: reading a point neither marks the screen as changed nor restarts the idle
  // count.
  check_faults_fast();
  const State& s = state();
  if (s.text_mode) return -1;
  const auto p = to_pixel(x, y);
  if (!p || !in_viewport(p->column, p->row)) return -1;
  return s.pixels[p->row * screen_width + p->column];
}

}  // namespace display
