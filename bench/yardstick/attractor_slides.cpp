// The attractor slides' formulas, plainly: singles, extended intermediates.
// The texts between the slides are not drawn (the check leaves out the top
// text row).
#include "plain.h"

using plain::ext;

namespace {

struct Picture {
  float a, b, scale, x0;
};

constexpr Picture pictures[7] = {{-0.48f, 0.93f, 20, 4}, {0.31f, 1, 5, 12}, {0.32f, 1, 16, -5}, {-0.4f, 0.99f, 20, 4},
                                 {-0.4f, 1, 14, 4},      {-0.4f, 1, 8, 20}, {-0.2f, 1, 14, 10}};

constexpr int colour_steps[16] = {0, 2, 10, 10, 4, 4, 12, 12, 12, 14, 14, 14, 15, 15, 15, 15};

// A key ends the orbit; the show goes on to its wait.
void draw_orbit(const plain::World& world, const Picture& p) {
  const float a = p.a, b = p.b;
  const float c = static_cast<float>(2 - ext{2} * a);
  float x = p.x0, y = 0;
  float w = static_cast<float>(ext{a} * x + (ext{x} * c * x) / (ext{x} * x + 1));
  for (float n = 0; n <= 50000; n += 1) {
    const float z = x;
    x = static_cast<float>(ext{y} * b + w);
    const float t = static_cast<float>(ext{x} * x);
    w = static_cast<float>(ext{x} * a + (ext{t} * c) / (ext{t} + 1));
    y = static_cast<float>(ext{w} - z);
    const ext u = ext{x} * p.scale;
    const ext v = ext{y} * p.scale;
    const int colour = colour_steps[world.read(u, v) % 15 + 1];
    if (n > 100) world.plot(u, v, colour);
    if (!plain::poll_key().empty()) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  plain::start(argc, argv);
  const plain::World world(-320, -240, 319, 239);
  for (int k = 0; k < 7; ++k) {
    draw_orbit(world, pictures[k]);
    if (k + 1 < 7) {
      if (!plain::wait_key()) break;
      plain::clear();
    }
  }
  return plain::finish();
}
