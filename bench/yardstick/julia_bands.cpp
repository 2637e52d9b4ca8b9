// The banded Julia views' formulas, plainly: singles, extended intermediates.
#include "plain.h"

using plain::ext;

namespace {

// Draws one of six Julia views, chosen by a number read at the start; a number that matches none
// draws nothing. main walks half the plane, or a quarter when c is real, and mirrors each point.
// colour_index iterates the point and passes the step it stopped at to band, whose result T turns
// into a colour.
struct View {
  float c_re, c_im, w, h, n, N, s;
};

constexpr View views[6] = {
    {-1.029f, 0.3863f, 2.0f, 1.2f, 100, 240, 1},  {-0.75f, 0.0f, 1.8f, 1.2f, 50, 240, 1},
    {-0.7454f, 0.1103f, 1.6f, 1.0f, 200, 200, 5}, {-0.55f, 0.0f, 1.6f, 1.2f, 100, 200, 1},
    {-0.1226f, 0.7449f, 1.7f, 1.5f, 100, 180, 1}, {0.1f, 0.3f, 1.5f, 1.5f, 100, 160, 1},
};

constexpr float T[9] = {0, 1, 9, 2, 10, 4, 12, 6, 14};

// Runs of s steps share a band from 1 to 8: with s = 5, k = 5 to 9 gives 2 and k = 40 wraps round
// to 1.
float band(float k, float s) { return static_cast<float>(plain::mod(std::floor(ext{k} / s), 8) + 1); }

float colour_index(float x, float y, const View& v) {
  for (float k = 1; k <= v.n; ++k) {
    const float xn = static_cast<float>(ext{x} * x - ext{y} * y + v.c_re);
    const float yn = static_cast<float>(ext{x} * 2 * y + v.c_im);
    const float r = static_cast<float>(ext{x} * x + ext{y} * y);
    const float d = static_cast<float>((ext{x} - xn) * (ext{x} - xn) + (ext{y} - yn) * (ext{y} - yn));
    // Escape and settling (a move shorter than 0.01) are banded alike; r belongs to z before this
    // step.
    if (r > 1000 || d < 0.0001f) return band(k, v.s);
    x = xn, y = yn;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plain::start(argc, argv);
  const plain::World world(-320, -240, 319, 239);
  const float choice = static_cast<float>(plain::read_number());
  plain::clear();
  for (int number = 1; number <= 6; ++number) {
    if (choice != number) continue;
    const View& v = views[number - 1];
    // View 3 gives 124, not 125, because 1.6f lies just above 1.6.
    const float M = static_cast<float>(std::floor(ext{v.h} * v.N / v.w));
    const bool real_c = v.c_im == 0;
    for (float i = 0; i <= v.N; ++i) {
      for (float j = real_c ? 0 : -M; j <= M; ++j) {
        if (!plain::poll_key().empty()) return plain::finish();
        const float x = static_cast<float>(ext{v.w} * i / v.N);
        const float y = static_cast<float>(ext{v.h} * j / M);
        const int colour = static_cast<int>(plain::nearest(T[plain::nearest(colour_index(x, y, v))]));
        world.plot(i, j, colour);
        world.plot(-i, -j, colour);
        if (real_c) {
          world.plot(i, -j, colour);
          world.plot(-i, j, colour);
        }
      }
    }
  }
  return plain::finish();
}
