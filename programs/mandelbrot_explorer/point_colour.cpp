#include "programs/mandelbrot_explorer/point_colour.h"

#include <bit>

#include "display/console.h"
#include "display/screen.h"

namespace mandelbrot_explorer {

using display::ext;
using display::floor_of;
using display::to_ext;

bool same_view(const View& a, const View& b) {
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return bits(a.XC) == bits(b.XC) && bits(a.YC) == bits(b.YC) && bits(a.D) == bits(b.D) && bits(a.H) == bits(b.H) &&
         a.MAX == b.MAX;
}

namespace {

// Where a point's colour computation begins: c for the pixel, and whether
// the bulb or the cardioid test (boundary points count as inside) settles
// it without the iteration, for the two largest interior regions.
struct PointStart {
  double cx, cy;
  bool inside;
};

PointStart point_start(const View& view, double px, double py) {
  const double XC = view.XC, YC = view.YC, D = view.D, H = view.H;
  const double cx = static_cast<double>((ext{D} * (ext{px} - 384)) / 256 + XC);
  const double cy = static_cast<double>(ext{YC} - (ext{H} * (ext{py} - 256)) / 224);
  const double s4 = static_cast<double>((ext{cx} * cx + ext{cy} * cy) * 4);
  const double t = static_cast<double>((ext{s4} - ext{cx} * 2) + ext{1} / 4);

  if ((ext{cx} * 8 + s4) + ext{15} / 4 <= 0) return {cx, cy, true};  // period-2 bulb
  if (((ext{t} - display::sqrt(t)) + ext{cx} * 2) - ext{1} / 2 <= 0) {
    return {cx, cy, true};  // main cardioid
  }
  return {cx, cy, false};
}

// A point is coloured only when it escapes at a k below floor(MAX / 2).
int colour_for_count(std::int16_t MAX, int k) {
  if (floor_of(to_ext(MAX) / 2) > k) return k % 15 + 1;
  return 0;
}

}  // namespace

// The iteration starts from z = c and stops when |z|^2 > 128.
int point_colour(const View& view, double px, double py) {
  const PointStart start = point_start(view, px, py);
  if (start.inside) return 0;
  const double cx = start.cx, cy = start.cy;

  // k is MAX + 1 when the loop runs out: one past 16 bits for MAX = 32767.
  const int limit = view.MAX;
  int k = 1;
  double zx = cx, zy = cy;
  for (; k <= limit; ++k) {
    const double zt = zx;
    zx = static_cast<double>((ext{zx} * zx - ext{zy} * zy) + cx);
    zy = static_cast<double>((ext{zt} * 2) * zy + cy);
    const double r = static_cast<double>(ext{zx} * zx + ext{zy} * zy);
    if (r > 128) break;
  }
  return colour_for_count(view.MAX, k);
}

// The loop of point_colour, rotated so that the squares of zx and zy serve
// both the escape test after one step and the next step, as the same
// extended products: a lane holds z after k steps, tests it, and only then
// takes step k + 1. A lane whose point is done takes the next point of the
// run; a lane left without one iterates zero, which raises nothing.
void colour_in_lanes(const View& view, const Grid& grid, int first, int last, PointSink& sink) {
  const int limit = view.MAX;
  int index[lanes], k[lanes];
  double cx[lanes], cy[lanes], zx[lanes], zy[lanes];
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
      zx[l] = static_cast<double>((ext{cx[l]} * cx[l] - ext{cy[l]} * cy[l]) + cx[l]);
      zy[l] = static_cast<double>((ext{cx[l]} * 2) * cy[l] + cy[l]);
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
      const double r = static_cast<double>(sx + sy);
      const bool escaped = r > 128;
      if (escaped | (k[l] == limit)) [[unlikely]] {
        if (index[l] >= 0) {
          if (!sink.take(index[l], colour_for_count(view.MAX, escaped ? k[l] : limit + 1))) return;
          if (!load(l)) --busy;
          if (stopped) return;
          continue;
        }
      }
      zx[l] = static_cast<double>((sx - sy) + cx[l]);
      zy[l] = static_cast<double>((x * 2) * y + cy[l]);
      ++k[l];
    }
  }
}

}  // namespace mandelbrot_explorer
