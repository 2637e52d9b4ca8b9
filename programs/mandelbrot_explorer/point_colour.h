// The colour of one point of the explorer's picture, a pure function of the
// view and of the point's pixel: the program draws with it, the point farm
// colours points ahead with it on worker threads, the benchmark times it bare.
// The same loop for several points at once, in lanes, gives each point the
// same colour in a fraction of the time.
#pragma once

#include <cstdint>

#include "display/screen.h"

namespace mandelbrot_explorer {

// What a point's colour depends on besides its pixel: the centre XC + YC i,
// the half-width D and half-height H, and the iteration limit MAX.
struct View {
  double XC = 0, YC = 0, D = 0, H = 0;
  std::int16_t MAX = 0;
};
// The same view bit for bit.
bool same_view(const View& a, const View& b);

// The colour of the picture point at pixel (px, py) of the view.
int point_colour(const View& view, double px, double py);

// The points of one pass: rows by columns blocks of s by s pixels. Point
// r * columns + c is the top-left pixel of block (r, c).
struct Grid {
  std::int16_t s = 0, columns = 0, rows = 0;
  double px(int c) const { return display::to_double(display::to_ext(s) * c + 128); }
  double py(int r) const { return display::to_double(display::to_ext(s) * r + 32); }
  int points() const { return columns * rows; }
};

// How many points colour_in_lanes iterates together. One point's step is a
// chain of dependent operations, each waiting for the one before; the
// floating-point unit fills those waits with the other lanes' steps. On a
// deep view 6 and 8 lanes measured fastest, 4.2 to 4.5 times one point at a
// time; 4 lanes gave 3.6 times, 10 less than 8.
inline constexpr int lanes = 8;

// Takes the colours of a run's points as colour_in_lanes finishes them, in
// no fixed order.
class PointSink {
 public:
  // Returns false to end the run there.
  virtual bool take(int index, int colour) = 0;

 protected:
  ~PointSink() = default;
};

// Colours the points first to last - 1 of the grid, each with the colour
// point_colour gives it: every lane makes the same operations on the same
// values, rounded to double at the same places. The lanes share the
// floating-point status flags: they come up as the points' own computations
// raise them, all together.
void colour_in_lanes(const View& view, const Grid& grid, int first, int last, PointSink& sink);

}  // namespace mandelbrot_explorer
