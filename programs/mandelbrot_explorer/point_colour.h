// The colour of one point of the explorer's picture, a pure function of the
// view and of the point's pixel: the program draws with it, the point farm
// colours points ahead with it on worker threads, the benchmark times it bare.
// The same loop for several points at once, in lanes, gives each point the
// same colour in a fraction of the time.
#pragma once

#include <concepts>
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

// Where a point's colour computation begins: c for the pixel, and whether
// the bulb or the cardioid test (boundary points count as inside) settles
// it without the iteration, for the two largest interior regions.
struct PointStart {
  double cx, cy;
  bool inside;
};
PointStart point_start(const View& view, double px, double py);

// The colour of a point that escaped after k steps (MAX + 1: never): a point
// is coloured only when it escapes at a k below floor(MAX / 2).
int colour_for_count(std::int16_t MAX, int k);

// How many points colour_in_lanes iterates together. With the x87, one
// point's step is a chain of dependent operations, each waiting for the one
// before, and the floating-point unit fills those waits with the other lanes'
// steps. The software type's step is a long run of integer instructions
// with room of its own for a second lane only; more lanes gain nothing, and
// in WebAssembly many run slower (the engines' registers run out). Measured
// in docs/performance.md.
inline constexpr int lanes = display::ext_in_software ? 2 : 8;

// Takes the colours of a run's points as colour_in_lanes finishes them, in
// no fixed order: take(index, colour) returns false to end the run there.
// The sink is a type of the caller's, not a virtual call: on WebAssembly a
// call the compiler cannot follow may unwind the stack to the browser, and
// the whole loop would be rewritten to allow for it, slower (measured in
// docs/web.md).
template <class Sink>
concept PointSink = requires(Sink& sink, int index, int colour) {
  { sink.take(index, colour) } -> std::convertible_to<bool>;
};

// Colours the points first to last - 1 of the grid, each with the colour
// point_colour gives it: every lane makes the same operations on the same
// values, rounded to double at the same places. The lanes share the
// floating-point status flags: they come up as the points' own computations
// raise them, all together.
//
// The loop of point_colour, rotated so that the squares of zx and zy serve
// both the escape test after one step and the next step, as the same
// extended products: a lane holds z after k steps, tests it, and only then
// takes step k + 1. A lane whose point is done takes the next point of the
// run; a lane left without one iterates zero, which raises nothing. Kept out
// of line: inlined into the farm's worker loop, the loop ran at half its
// speed in WebAssembly (the engines' registers are spread over the whole);
// the WebAssembly link keeps it out of line as well (see CMakeLists.txt).
template <PointSink Sink>
[[gnu::noinline]] void colour_in_lanes(const View& view, const Grid& grid, int first, int last, Sink& sink) {
  using display::ext;
  using display::hold_double;
  const int limit = view.MAX;
  int index[lanes], k[lanes];
  // c and z are doubles, held as the extended type reads them fastest: c
  // converted once a point, z rounded to double after every step.
  display::held_double cx[lanes], cy[lanes], zx[lanes], zy[lanes];
  int next = first, busy = 0;
  bool stopped = false;

  // Gives lane l the next point that needs the loop, after its step 1;
  // points settled without it go to the sink at once. False when no point
  // is left (or the sink ended the run).
  const auto load = [&](int l) {
    while (next < last && !stopped) {
      const int i = next++;
      const PointStart start = point_start(view, grid.px(i % grid.columns), grid.py(i / grid.columns));
      if (start.inside || limit < 1) {
        stopped = !sink.take(i, start.inside ? 0 : colour_for_count(view.MAX, 1));
        continue;
      }
      index[l] = i;
      k[l] = 1;
      cx[l] = start.cx;
      cy[l] = start.cy;
      zx[l] = hold_double((ext{cx[l]} * cx[l] - ext{cy[l]} * cy[l]) + cx[l]);
      zy[l] = hold_double((ext{cx[l]} * 2) * cy[l] + cy[l]);
      return true;
    }
    index[l] = -1;
    k[l] = limit + 1;  // counts up from past the limit: never meets it
    cx[l] = cy[l] = zx[l] = zy[l] = 0;
    return false;
  };

  for (int l = 0; l < lanes; ++l) busy += load(l);
  while (busy > 0 && !stopped) {
#pragma GCC unroll 8
    for (int l = 0; l < lanes; ++l) {
      const ext x = zx[l], y = zy[l];
      const ext sx = x * x;
      const ext sy = y * y;
      // Two squares below 64 sum to less than 128, and no rounding takes
      // such a sum past 128: the sum is needed only once a square reaches 64.
      // Both squares are always tested, without a branch between them.
      const bool squares_below_64 = (static_cast<unsigned>(display::positive_below_power_of_two(sx, 6)) &
                                     static_cast<unsigned>(display::positive_below_power_of_two(sy, 6))) != 0;
      const bool escaped = !squares_below_64 && static_cast<double>(sx + sy) > 128;
      if (escaped | (k[l] == limit)) [[unlikely]] {
        if (index[l] >= 0) {
          if (!sink.take(index[l], colour_for_count(view.MAX, escaped ? k[l] : limit + 1))) return;
          if (!load(l)) --busy;
          if (stopped) return;
          continue;
        }
      }
      zx[l] = hold_double((sx - sy) + cx[l]);
      zy[l] = hold_double((x * 2) * y + cy[l]);
      ++k[l];
    }
  }
}

}  // namespace mandelbrot_explorer
