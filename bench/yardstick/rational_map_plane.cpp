// The rational map plane's formulas, plainly: doubles and singles as
// defined, extended intermediates.
#include "plain.h"

using plain::ext;

namespace {

// Iterates z -> c(z^2 + 1/z^2) from z = 1 and colours each c by the step at which |z|^2 passes 64,
// or 9 if it does not within 100 steps. main computes one quadrant and plots each result at four
// mirrored places, polling for a key after each point.
float colour_number(double cx, double cy) {
  double zr = 1, zi = 0;
  for (float n = 1; n <= 100; ++n) {
    const double s = static_cast<double>((ext{zr} * zr) + (ext{zi} * zi));
    // The small term keeps the division below defined when z is 0, as happens from the second step
    // on for c = 0.
    const double d = static_cast<double>((ext{s} * s) + 1E-8f);
    // Colours run from 1 to 14: n = 13 gives 14, n = 14 gives 1.
    if (s > 64) return static_cast<float>(plain::mod(n, 14) + 1);
    const double ar = static_cast<double>((ext{zr} * zr) - (ext{zi} * zi));
    const double ai = static_cast<double>((ext{zr} * 2) * zi);
    const double ur = static_cast<double>(ext{ar} / d);
    const double ui = static_cast<double>((-ext{ai}) / d);
    const double pr = static_cast<double>(ext{ur} + ar);
    const double pi = static_cast<double>(ext{ui} + ai);
    zr = static_cast<double>((ext{pr} * cx) - (ext{pi} * cy));
    zi = static_cast<double>((ext{pi} * cx) + (ext{pr} * cy));
  }
  return 9;
}

}  // namespace

int main(int argc, char** argv) {
  plain::start(argc, argv);
  const plain::World world(-320, -240, 319, 239);
  const double W = static_cast<double>(0.8f), H = static_cast<double>(0.8f);
  const float A = 200;
  const float B = static_cast<float>(std::floor((ext{H} * A) / W));
  for (float I = 0; I <= A; ++I) {
    const double cx = static_cast<double>((ext{W} * I) / A);
    for (float J = 0; J <= B; ++J) {
      const double cy = static_cast<double>((ext{H} * J) / B);
      const int colour = static_cast<int>(plain::nearest(colour_number(cx, cy)));
      world.plot(I, J, colour);
      world.plot(I, -J, colour);
      world.plot(-I, J, colour);
      world.plot(-I, -J, colour);
      if (!plain::poll_key().empty()) return plain::finish();
    }
  }
  plain::wait_key();
  return plain::finish();
}
