// The band picture's formulas, plainly: singles, extended intermediates.
#include "plain.h"

using plain::ext;

// Colours the Mandelbrot set's outside by escape step, computing the upper half and mirroring it
// below the real axis. Points known to lie inside are skipped without iterating, and a key ends
// the scan early.
int main(int argc, char** argv) {
  plain::start(argc, argv);
  const plain::World world(-320, -240, 319, 239);
  const float A = 1.6f, B = 1.34f, C = -0.65f, N = 260;
  const float M = static_cast<float>(std::floor(ext{B} * N / A));
  const float T[9] = {0, 1, 9, 2, 10, 4, 12, 6, 14};
  world.box(ext{N} + 1, ext{M} + 1, -ext{N} - 1, -ext{M} - 1, 4);
  for (float I = -N; I <= N; I += 1) {
    const float cx = static_cast<float>(ext{A} * I / N + C);
    for (float J = 0; J <= M; J += 1) {
      const float cy = static_cast<float>(ext{B} * J / M);
      const float s = static_cast<float>((ext{cx} * cx + ext{cy} * cy) * 4);
      // t is 4|c - 1/4|^2, so its root serves the cardioid test below; the other test is the disc
      // of radius 1/4 about -1, where c = -1 gives -8 + 4 + 3.75 = -0.25.
      const float t = static_cast<float>((ext{s} - ext{cx} * 2) + ext{1} / 4);
      const bool spared =
          (ext{cx} * 8 + s) + ext{15} / 4 < 0 || ((t - std::sqrt(ext{t})) + ext{cx} * 2) - ext{1} / 2 < 0;
      if (!spared) {
        float x = cx, y = cy, r = 0, n = 0;
        do {
          const float x_old = x;
          x = static_cast<float>((ext{x} * x - ext{y} * y) + cx);
          y = static_cast<float>((ext{x_old} * 2) * y + cy);
          r = static_cast<float>(ext{x} * x + ext{y} * y);
          n = static_cast<float>(ext{n} + 1);
        } while (!(r > 100) && n != 50);
        // The first plotted count, n = 4, gives k = 5 and colour 4; from 40 on the colour is 0.
        const float k = static_cast<float>(n < 40 ? plain::mod(n, 8) + 1 : 0);
        if (n > 3) {
          const int colour = static_cast<int>(plain::nearest(T[plain::nearest(k)]));
          world.plot(I, J, colour);
          world.plot(I, -J, colour);
        }
      }
      if (!plain::poll_key().empty()) return plain::finish();
    }
  }
  plain::wait_key();
  return plain::finish();
}
