#include "programs/mandelbrot_silhouette/mandelbrot_silhouette.h"

#include "display/console.h"
#include "display/screen.h"

namespace mandelbrot_silhouette {

using display::ext;

// Every quantity is a double, loop counters included; each formula is worked
// out in extended precision and rounded when stored. The decimal constants
// are singles, widened exactly.
void run() {
  display::set_graphics_mode();
  display::clear_screen();

  const double X0 = 320;    // pixel column of the imaginary axis
  const double Y0 = 240;    // pixel row of the real axis
  const double C = -0.65f;  // real part of the window centre; the imaginary centre is 0
  const double A = 1.35f;   // half-width of the complex window along the real axis
  const double B = 1.1f;    // half-height along the imaginary axis
  const double N = 200;     // half-width of the picture in pixels
  const double M = display::to_double(display::floor_of(ext{B} * N / A));  // half-height in pixels: 162

  // 14 when the orbit of c stays within radius 8 for 101 steps, or escapes
  // with an estimated distance to the set of at most 0.4 of a pixel; else 0.
  auto distance_colour = [&](double cx, double cy) -> double {
    double x = cx;
    double y = cy;
    double dx = 1;  // dz/dc
    double dy = 0;
    for (double n = 0; n <= 100; n += 1) {
      const double xn = display::to_double((ext{x} * x - ext{y} * y) + cx);
      const double yn = display::to_double((ext{x} * 2) * y + cy);
      const double dxn = display::to_double(((ext{x} * dx - ext{y} * dy) * 2) + 1);
      const double dyn = display::to_double((ext{y} * dx + ext{x} * dy) * 2);
      const double r = display::to_double(ext{xn} * xn + ext{yn} * yn);
      x = xn;
      y = yn;
      dx = dxn;
      dy = dyn;
      if (r > 64) {
        const double d =
            display::to_double(display::ln(r) * display::sqrt(r) / display::sqrt(ext{dx} * dx + ext{dy} * dy));
        return ext{A} * 0.4f / N >= d ? 14 : 0;
      }
    }
    return 14;
  };

  for (double I = -N; I <= N; I += 1) {
    for (double J = 0; J <= M; J += 1) {
      const double cx = display::to_double(ext{A} * I / N + C);
      const double cy = display::to_double(ext{B} * J / M);
      const double s = display::to_double((ext{cx} * cx + ext{cy} * cy) * 4);
      // Four times the squared distance of c from 1/4.
      const double t = display::to_double((ext{s} - ext{cx} * 2) + ext{1} / 4);

      // Inside the disc of radius 1/4 around -1, or inside the main
      // cardioid, the point is in the set without iterating and without a
      // key poll.
      double colour = 14;
      const bool in_bulb = (ext{cx} * 8 + s) + ext{15} / 4 < 0;
      const bool spared = in_bulb || ((t - display::sqrt(t)) + ext{cx} * 2) - ext{1} / 2 < 0;
      if (!spared) {
        if (!display::poll_key().empty()) return;
        colour = distance_colour(cx, cy);
      }

      // The point and its mirror image below the real axis.
      display::plot_point(ext{I} + X0, ext{Y0} - J, display::to_int16(colour));
      display::plot_point(ext{I} + X0, ext{J} + Y0, display::to_int16(colour));
    }
  }
  display::wait_keys(1);
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "mandelbrot_silhouette",
    .draws = "the whole Mandelbrot set in yellow on black, its filaments shown by a distance estimate.",
    .input = "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
    .language = "Dutch",
    .summary = "The Mandelbrot set in yellow, filaments by distance estimate.",
    .keys = "Any key ends it.",
    .examples =
        "  mandelbrot_silhouette --headless --screenshot silhouette.png\n"
        "      draws the picture into silhouette.png, without a window\n"
        "  mandelbrot_silhouette --pace 100000\n"
        "      in a window, at 100000 display calls a second, to watch it draw\n",
};

}  // namespace mandelbrot_silhouette
