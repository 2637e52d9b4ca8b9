// The centred view's formulas, plainly: doubles and singles as defined,
// extended intermediates.
#include "plain.h"

using plain::ext;

// Reads the centre's real part, its imaginary part and the half-width, in that order, then colours
// a 401 by 301 grid of points around that centre by escape step. A key stops the scan.
int main(int argc, char** argv) {
  plain::start(argc, argv);
  const plain::World world(-320, -240, 319, 239);
  const double xc = plain::read_number();
  const double yc = plain::read_number();
  const double h = plain::read_number();
  plain::clear();
  const float A = 200, M = 200;
  const float B = static_cast<float>(std::floor(ext{A} * 0.75f));
  const float T[9] = {0, 1, 9, 2, 10, 4, 12, 6, 14};
  for (float I = -A; I <= A; I += 1) {
    const double cr = static_cast<double>(ext{h} * I / A + xc);
    for (float J = -B; J <= B; J += 1) {
      // With B = 150 a row is 0.75h / 150 = h / 200 high, the same as a column's width, so shapes
      // keep their proportions.
      const double ci = static_cast<double>(ext{0.75f} * J * h / B + yc);
      double x = cr, y = ci, r = 0;
      float n = 0;
      do {
        const double x_old = x;
        x = static_cast<double>((ext{x} * x - ext{y} * y) + cr);
        y = static_cast<double>((ext{x_old} * 2) * y + ci);
        r = static_cast<double>(ext{x} * x + ext{y} * y);
        // n counts from 1, as the step comes before the test.
        n = static_cast<float>(ext{n} + 1);
      } while (!(r > 100) && n != M);
      const float k = static_cast<float>(n < 40 ? plain::mod(n, 8) + 1 : 0);
      world.plot(I, J, static_cast<int>(plain::nearest(T[plain::nearest(k)])));
      if (!plain::poll_key().empty()) return plain::finish();
    }
  }
  plain::wait_key();
  return plain::finish();
}
