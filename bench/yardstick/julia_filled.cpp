// The filled Julia views' formulas, plainly: singles, extended intermediates.
#include "plain.h"

using plain::ext;

namespace {

// Draws one of eight filled Julia sets, picked by a number read at the start, then waits for a
// key; a number outside the list draws nothing and does not wait. main scans half the plane, or a
// quarter when c is real, and asks stays about each starting point. Points that stay are plotted
// with their mirror images, and a key during the scan ends the program with the picture
// unfinished.
struct View {
  float c_re, c_im, w, h, N;
};

constexpr View views[8] = {
    {-1.275f, 0.0f, 1.8f, 0.8f, 240}, {-1.0f, 0.0f, 1.7f, 1.0f, 240},       {-0.75f, 0.0f, 1.6f, 1.1f, 200},
    {0.25f, 0.0f, 1.0f, 1.3f, 120},   {-0.3905f, 0.5868f, 1.5f, 1.2f, 200}, {-0.1226f, 0.7449f, 1.4f, 1.2f, 160},
    {-0.11f, 0.67f, 1.4f, 1.3f, 160}, {0.3f, 0.04f, 1.3f, 1.3f, 160},
};

bool stays(float x, float y, const View& v) {
  for (float k = 1; k <= 100; ++k) {
    const float xn = static_cast<float>(ext{x} * x - ext{y} * y + v.c_re);
    const float yn = static_cast<float>(ext{x} * 2 * y + v.c_im);
    const float r = static_cast<float>(ext{x} * x + ext{y} * y);
    const float d = static_cast<float>((ext{x} - xn) * (ext{x} - xn) + (ext{y} - yn) * (ext{y} - yn));
    if (r > 1000) return false;
    if (d < 0.0001f) return true;
    x = xn, y = yn;
  }
  // Longer cycles end here: with c = -1 the orbit from 0 alternates between 0 and -1, so d stays 1
  // through all 100 steps.
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  plain::start(argc, argv);
  const plain::World world(-320, -240, 319, 239);
  const float choice = static_cast<float>(plain::read_number());
  plain::clear();
  for (int number = 1; number <= 8; ++number) {
    if (choice != number) continue;
    const View& v = views[number - 1];
    const float M = static_cast<float>(std::floor(ext{v.h} * v.N / v.w));
    const bool real_c = v.c_im == 0;
    for (float i = 0; i <= v.N; ++i) {
      for (float j = real_c ? 0 : -M; j <= M; ++j) {
        if (!plain::poll_key().empty()) return plain::finish();
        const float x = static_cast<float>(ext{v.w} * i / v.N);
        const float y = static_cast<float>(ext{v.h} * j / M);
        if (!stays(x, y, v)) continue;
        world.plot(i, j, 15);
        world.plot(-i, -j, 15);
        if (real_c) {
          world.plot(i, -j, 15);
          world.plot(-i, j, 15);
        }
      }
    }
    plain::wait_key();
  }
  return plain::finish();
}
