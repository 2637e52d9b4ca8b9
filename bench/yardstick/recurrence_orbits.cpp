// The recurrence orbits' formulas, plainly: singles, extended intermediates.
// The texts at the waits are not drawn (the check leaves out the top text
// row), and the tone is not sounded.
#include "plain.h"

using plain::ext;

namespace {

struct Start {
  float x, K;
};

void draw_picture(const plain::World& world, float mu, const Start* starts, int count) {
  for (int i = 0; i < count; ++i) {
    float x = starts[i].x, y = 0;
    const float c = static_cast<float>(2 - ext{mu} * 2);
    const float L = static_cast<float>(ext{starts[i].K} * 1000);
    float w = static_cast<float>((ext{x} * mu) + (((ext{x} * c) * x) / ((ext{x} * x) + 1)));
    for (float n = 0; n <= L; n += 1) {
      world.plot(x, y, 15);
      const float x_old = x;
      x = static_cast<float>(ext{w} + y);
      const float t = static_cast<float>(ext{x} * x);
      w = static_cast<float>((ext{x} * mu) + ((ext{t} * c) / (ext{t} + 1)));
      y = static_cast<float>(ext{w} - x_old);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  plain::start(argc, argv);
  const Start picture_1[3] = {{7, 2}, {-12, 2}, {-21, 2}};
  const Start picture_2[7] = {{9.8f, 1}, {20, 4}, {15, 2}, {2, 4}, {18, 2}, {25, 6}, {7.5f, 4}};
  const Start picture_3[5] = {{8, 2}, {20, 2}, {15, 6}, {5.3f, 2}, {9, 2}};
  draw_picture(plain::World(-40, -30, 40, 30), 0.3f, picture_1, 3);
  if (!plain::wait_key()) return plain::finish();
  plain::clear();
  draw_picture(plain::World(-40, -30, 40, 30), -0.05f, picture_2, 7);
  if (!plain::wait_key()) return plain::finish();
  plain::clear();
  draw_picture(plain::World(-32, -24, 32, 24), 0.18f, picture_3, 5);
  return plain::finish();
}
