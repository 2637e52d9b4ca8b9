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

// How many points colour_in_lanes iterates together. One point's step is a
// chain of dependent operations, each waiting for the one before, and the
// floating-point unit fills those waits with the other lanes' steps: the
// x87's, and the software type's step on doubles, two lanes to a vector
// (with fewer lanes it ran slower, measured in docs/web.md).
inline constexpr int lanes = 8;
static_assert(lanes % 2 == 0, "the software type's step on doubles takes the lanes two at a time");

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
  const int limit = view.MAX;
  int index[lanes], k[lanes];
  // c and z are doubles: c as the point's start gives it, z rounded to
  // double after every step, as a store into a double rounds (with the
  // software type that is the store's own rounding, faults and all, and the
  // extended value is made from the double's bits when it is used).
  double cx[lanes], cy[lanes], zx[lanes], zy[lanes];
  const auto stored = [](ext v) { return static_cast<double>(v); };
  // With the software type, the step on doubles (below): whether the lane's
  // c lies in its range, whether the step is covered, and its z.
  [[maybe_unused]] display::BitLanes c_on_doubles[lanes / 2], on_doubles[lanes / 2];
  [[maybe_unused]] display::DoubleLanes on_doubles_x[lanes / 2], on_doubles_y[lanes / 2];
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
      if constexpr (display::ext_in_software)
        c_on_doubles[l / 2][l % 2] =
            display::ExtOnDoubles::addend_in_range(cx[l]) && display::ExtOnDoubles::addend_in_range(cy[l]) ? ~0ull : 0;
      zx[l] = stored((ext{cx[l]} * cx[l] - ext{cy[l]} * cy[l]) + cx[l]);
      zy[l] = stored((ext{cx[l]} * 2) * cy[l] + cy[l]);
      return true;
    }
    index[l] = -1;
    k[l] = limit + 1;  // counts up from past the limit: never meets it
    cx[l] = cy[l] = zx[l] = zy[l] = 0;
    if constexpr (display::ext_in_software) c_on_doubles[l / 2][l % 2] = 0;
    return false;
  };

  // The software type's step on doubles, exactly the extended type's (see
  // ext_on_doubles.h), for lanes l and l + 1 at once: a lane takes it when
  // its operands lie in the range covered (its squares are then below 64,
  // the escape test's first half) and its point is not yet at the limit.
  // Anywhere else (and at the end of a point) the lane takes the step in
  // the extended type below.
  [[maybe_unused]] const auto step_on_doubles = [&](int l) {
    using display::DoubleLanes;
    display::ExtOnDoubleLanes on;
    // x * x, y * y and (x * 2) * y.
    const auto [sx, sy, xy2] = on.complex_square(DoubleLanes{zx[l], zx[l + 1]}, DoubleLanes{zy[l], zy[l + 1]});
    const DoubleLanes x =
        on.sum_rounded_to_double(on.difference(sx, sy), on.checked_addend(DoubleLanes{cx[l], cx[l + 1]}));
    const DoubleLanes y = on.sum_rounded_to_double(xy2, on.checked_addend(DoubleLanes{cy[l], cy[l + 1]}));
    on_doubles[l / 2] = on.covered_lanes() & c_on_doubles[l / 2];
    on_doubles_x[l / 2] = x;
    on_doubles_y[l / 2] = y;
  };

  for (int l = 0; l < lanes; ++l) busy += load(l);
  while (busy > 0 && !stopped) {
    if constexpr (display::ext_in_software) {
      static_assert(lanes <= 8);
      step_on_doubles(0);
      if constexpr (lanes > 2) step_on_doubles(2);
      if constexpr (lanes > 4) step_on_doubles(4);
      if constexpr (lanes > 6) step_on_doubles(6);
    }
    // With the software type the lanes' loop stays rolled: it is taken
    // whole only where a lane leaves the step on doubles, and clang would
    // not unroll it with the software type's operations inlined.
#if DISPLAY_SOFTWARE_EXT
#pragma GCC unroll 1
#else
#pragma GCC unroll 8
#endif
    for (int l = 0; l < lanes; ++l) {
      if constexpr (display::ext_in_software) {
        if (on_doubles[l / 2][l % 2] != 0 && k[l] != limit) [[likely]] {
          zx[l] = on_doubles_x[l / 2][l % 2];
          zy[l] = on_doubles_y[l / 2][l % 2];
          ++k[l];
          continue;
        }
      }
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
      zx[l] = stored((sx - sy) + cx[l]);
      zy[l] = stored((x * 2) * y + cy[l]);
      ++k[l];
    }
  }
}

}  // namespace mandelbrot_explorer
