// The sine map plane's formulas, plainly: doubles, extended intermediates,
// the C library's exp, sin, cos and atan.
#include "plain.h"

using plain::ext;

namespace {

// Iterates z -> P sin z + c, with P as pi, from z = P/2, and returns an index from 1 to 8 that
// main turns into a colour through T. Only one quadrant is computed and then mirrored; the poll
// comes before each point, so a key ends the run with that point undrawn.
double colour_index(double cx, double cy, double P) {
  const double settled = static_cast<double>(0.001f);
  double x = static_cast<double>(ext{P} / 2);
  double y = 0;
  for (double n = 1; n <= 64; ++n) {
    // Tested before the exponential, which keeps e between exp(-12) and exp(12). An escape seen at
    // n = 8 gives index 1, at n = 9 index 2.
    if (std::fabs(ext{y}) > 12) return static_cast<double>(plain::mod(n, 8) + 1);
    const double e = static_cast<double>(std::exp(ext{y}));
    const double ei = static_cast<double>(1 / ext{e});
    const double ch = static_cast<double>((ext{ei} + e) / 2);
    const double sh = static_cast<double>((ext{e} - ei) / 2);
    const double sn = static_cast<double>(std::sin(ext{x}));
    const double cs = static_cast<double>(std::cos(ext{x}));
    const double xn = static_cast<double>(((ext{sn} * P) * ch) + cx);
    const double yn = static_cast<double>(((ext{cs} * P) * sh) + cy);
    // Compares old and new point, so it must precede the update; a step under 0.001 counts as
    // settled and shares index 3 with points that reach 64 steps.
    const double D = static_cast<double>(std::fabs(ext{y} - yn) + std::fabs(ext{x} - xn));
    if (D < settled) return 3;
    x = xn, y = yn;
  }
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  plain::start(argc, argv);
  const double P = static_cast<double>(ext{4} * std::atan(ext{1}));
  const plain::World world(-320, -240, 319, 239);
  const double T[9] = {0, 1, 9, 2, 10, 4, 12, 14, 6};
  const double W = P;
  const double H = static_cast<double>(ext{P} * static_cast<double>(0.75f));
  const double N = 240;
  const double M = static_cast<double>(std::floor((ext{H} * N) / W));
  for (double I = 0; I <= N; ++I) {
    for (double J = 0; J <= M; ++J) {
      if (!plain::poll_key().empty()) return plain::finish();
      const double cx = static_cast<double>((ext{I} * W) / N);
      const double cy = static_cast<double>((ext{J} * H) / M);
      const double k = colour_index(cx, cy, P);
      const int colour = static_cast<int>(plain::nearest(T[plain::nearest(k)]));
      world.plot(I, J, colour);
      world.plot(I, -J, colour);
      world.plot(-I, J, colour);
      world.plot(-I, -J, colour);
    }
  }
  plain::wait_key();
  return plain::finish();
}
