/*
 * Turns a pixel of a view into a colour from 0 to 15. point_start maps it to c and settles two
 * interior regions by formula; point_colour iterates the rest and hands the step count to
 * colour_for_count. Rounding to double happens at fixed places, which colour_in_lanes must match.
 */
#include "programs/mandelbrot_explorer/point_colour.h"

#include <bit>

#include "display/console.h"
#include "display/screen.h"

namespace mandelbrot_explorer {

using display::ext;
using display::floor_of;
using display::to_ext;

bool same_view(const View& a, const View& b) {
  // Comparing bits sets 0.0 apart from -0.0 and lets a NaN match itself.
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return bits(a.XC) == bits(b.XC) && bits(a.YC) == bits(b.YC) && bits(a.D) == bits(b.D) && bits(a.H) == bits(b.H) &&
         a.MAX == b.MAX;
}

PointStart point_start(const View& view, double px, double py) {
  const double XC = view.XC, YC = view.YC, D = view.D, H = view.H;
  // Column 128 gives XC - D, 384 gives XC.
  const double cx = static_cast<double>((ext{D} * (ext{px} - 384)) / 256 + XC);
  const double cy = static_cast<double>(ext{YC} - (ext{H} * (ext{py} - 256)) / 224);
  const double s4 = static_cast<double>((ext{cx} * cx + ext{cy} * cy) * 4);
  const double t = static_cast<double>((ext{s4} - ext{cx} * 2) + ext{1} / 4);

  // This is |c + 1|^2 <= 1/16 multiplied out: c = -1 gives -8 + 4 + 3.75 = -0.25, inside.
  if ((ext{cx} * 8 + s4) + ext{15} / 4 <= 0) return {cx, cy, true};  // period-2 bulb
  if (((ext{t} - display::sqrt(t)) + ext{cx} * 2) - ext{1} / 2 <= 0) {
    return {cx, cy, true};  // main cardioid
  }
  return {cx, cy, false};
}

int colour_for_count(std::int16_t MAX, int k) {
  // With MAX = 100, k = 49 gives colour 5 and k = 50 gives 0.
  if (floor_of(to_ext(MAX) / 2) > k) return k % 15 + 1;
  return 0;
}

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
    // The imaginary part needs the old zx, overwritten next.
    const double zt = zx;
    zx = static_cast<double>((ext{zx} * zx - ext{zy} * zy) + cx);
    zy = static_cast<double>((ext{zt} * 2) * zy + cy);
    const double r = static_cast<double>(ext{zx} * zx + ext{zy} * zy);
    if (r > 128) break;
  }
  return colour_for_count(view.MAX, k);
}

}  // namespace mandelbrot_explorer
