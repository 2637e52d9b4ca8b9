#include "programs/mandelbrot_explorer/point_colour.h"

#include <bit>

#include "display/console.h"
#include "display/screen.h"

namespace mandelbrot_explorer {

using display::ext;
using display::floor_of;

bool same_view(const View& a, const View& b) {
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return bits(a.XC) == bits(b.XC) && bits(a.YC) == bits(b.YC) && bits(a.D) == bits(b.D) && bits(a.H) == bits(b.H) &&
         a.MAX == b.MAX;
}

// The bulb and cardioid tests (boundary points count as inside) spare the
// iteration for the two largest interior regions. The iteration starts from
// z = c and stops when |z|^2 > 128; a point is coloured only when it escapes
// at a k below floor(MAX / 2).
int point_colour(const View& view, double px, double py) {
  const double XC = view.XC, YC = view.YC, D = view.D, H = view.H;
  const std::int16_t MAX = view.MAX;
  const double cx = static_cast<double>((static_cast<ext>(D) * (static_cast<ext>(px) - 384)) / 256 + XC);
  const double cy =
      static_cast<double>(static_cast<ext>(YC) - (static_cast<ext>(H) * (static_cast<ext>(py) - 256)) / 224);
  const double s4 = static_cast<double>((static_cast<ext>(cx) * cx + static_cast<ext>(cy) * cy) * 4);
  const double t = static_cast<double>((static_cast<ext>(s4) - static_cast<ext>(cx) * 2) + static_cast<ext>(1) / 4);

  if ((static_cast<ext>(cx) * 8 + s4) + static_cast<ext>(15) / 4 <= 0) return 0;  // period-2 bulb
  if (((static_cast<ext>(t) - display::sqrt(t)) + static_cast<ext>(cx) * 2) - static_cast<ext>(1) / 2 <= 0) {
    return 0;  // main cardioid
  }

  // k is MAX + 1 when the loop runs out: one past 16 bits for MAX = 32767.
  const int limit = MAX;
  int k = 1;
  double zx = cx, zy = cy;
  for (; k <= limit; ++k) {
    const double zt = zx;
    zx = static_cast<double>((static_cast<ext>(zx) * zx - static_cast<ext>(zy) * zy) + cx);
    zy = static_cast<double>((static_cast<ext>(zt) * 2) * zy + cy);
    const double r = static_cast<double>(static_cast<ext>(zx) * zx + static_cast<ext>(zy) * zy);
    if (r > 128) break;
  }
  if (floor_of(static_cast<ext>(MAX) / 2) > k) return k % 15 + 1;
  return 0;
}

}  // namespace mandelbrot_explorer
