// The boundary zoom's formulas, plainly: doubles and singles as defined,
// extended intermediates, the C library's logarithm.
#include "plain.h"

using plain::ext;

// Plots the points lying close to the Mandelbrot set's boundary. Each orbit carries its derivative
// with respect to c, and on escape the two give an estimated distance to the set. Points that do
// not escape within 201 steps stay blank.
int main(int argc, char** argv) {
  plain::start(argc, argv);
  const plain::World world(-320, -240, 319, 239);
  const double cx0 = -0.16f, cy0 = 1.03f, d = 0.025f;
  const double e = static_cast<double>(ext{d} * 0.75f);
  const std::int16_t P = 200;
  const std::int16_t Q = static_cast<std::int16_t>(plain::nearest(std::floor(ext{P} * 0.75f)));
  const float guard = 1e-8f, distance_factor = 0.4f;
  for (std::int16_t i = -P; i <= P; ++i) {
    for (std::int16_t j = -Q; j <= Q; ++j) {
      const double cx = static_cast<double>(ext{d} * i / P + cx0);
      const double cy = static_cast<double>(ext{e} * j / Q + cy0);
      double x = cx, y = cy, dx = 1, dy = 0;
      if (!plain::poll_key().empty()) return plain::finish();
      for (std::int16_t k = 0; k <= 200; ++k) {
        const double xn = static_cast<double>(ext{x} * x - ext{y} * y + cx);
        const double yn = static_cast<double>(ext{x} * 2 * y + cy);
        // The derivative follows 2z dz + 1 and needs z from before the step, so all four values
        // are replaced together at the end.
        const double dxn = static_cast<double>((ext{x} * dx - ext{y} * dy) * 2 + 1);
        const double dyn = static_cast<double>((ext{y} * dx + ext{x} * dy) * 2);
        const float r = static_cast<float>(ext{xn} * xn + ext{yn} * yn + guard);
        if (r > 128) {
          const float L = static_cast<float>(std::log(ext{r}));
          const float D = static_cast<float>(std::sqrt(ext{dxn} * dxn + ext{dyn} * dyn));
          // L is ln|z|^2, which already holds the factor 2 of 2|z| ln|z| / |dz|.
          const double est = static_cast<double>(ext{L} * std::sqrt(ext{r}) / D);
          // The limit is 0.4 of the point spacing: 0.025 / 200 = 0.000125, so about 0.00005.
          if (est < ext{d} * distance_factor / P) world.plot(i, j, 14);
          break;
        }
        x = xn, y = yn, dx = dxn, dy = dyn;
      }
    }
  }
  plain::wait_key();
  return plain::finish();
}
