// The silhouette's formulas, plainly: doubles, extended intermediates.
#include "plain.h"

using plain::ext;

// Plots the Mandelbrot set and a thin rim around it in colour 14 and the rest in 0, computing the
// upper half and mirroring it. Points in the main cardioid or the circle around -1 skip the
// iteration and the key poll; a key at another point ends the run.
int main(int argc, char** argv) {
  plain::start(argc, argv);
  const double X0 = 320, Y0 = 240, C = -0.65f, A = 1.35f, B = 1.1f, N = 200;
  const double M = static_cast<double>(std::floor(ext{B} * N / A));
  for (double I = -N; I <= N; I += 1) {
    for (double J = 0; J <= M; J += 1) {
      const double cx = static_cast<double>(ext{A} * I / N + C);
      const double cy = static_cast<double>(ext{B} * J / M);
      const double s = static_cast<double>((ext{cx} * cx + ext{cy} * cy) * 4);
      const double t = static_cast<double>((ext{s} - ext{cx} * 2) + ext{1} / 4);
      double colour = 14;
      const bool spared =
          (ext{cx} * 8 + s) + ext{15} / 4 < 0 || ((t - std::sqrt(ext{t})) + ext{cx} * 2) - ext{1} / 2 < 0;
      if (!spared) {
        if (!plain::poll_key().empty()) return plain::finish();
        // z starts at c, so its derivative by c starts at 1.
        double x = cx, y = cy, dx = 1, dy = 0;
        for (double n = 0; n <= 100; n += 1) {
          const double xn = static_cast<double>((ext{x} * x - ext{y} * y) + cx);
          const double yn = static_cast<double>((ext{x} * 2) * y + cy);
          // The derivative step needs the old x and y, so all four values are replaced together
          // below.
          const double dxn = static_cast<double>(((ext{x} * dx - ext{y} * dy) * 2) + 1);
          const double dyn = static_cast<double>((ext{y} * dx + ext{x} * dy) * 2);
          const double r = static_cast<double>(ext{xn} * xn + ext{yn} * yn);
          x = xn, y = yn, dx = dxn, dy = dyn;
          if (r > 64) {
            const double d =
                static_cast<double>(std::log(ext{r}) * std::sqrt(ext{r}) / std::sqrt(ext{dx} * dx + ext{dy} * dy));
            // d estimates the distance to the set; the rim is 0.4 of a column step, 1.35 * 0.4 /
            // 200 = 0.0027.
            colour = ext{A} * 0.4f / N >= d ? 14 : 0;
            break;
          }
        }
      }
      const int c = static_cast<int>(plain::nearest(colour));
      plain::plot(plain::nearest(ext{I} + X0), plain::nearest(ext{Y0} - J), c);
      plain::plot(plain::nearest(ext{I} + X0), plain::nearest(ext{J} + Y0), c);
    }
  }
  plain::wait_key();
  return plain::finish();
}
