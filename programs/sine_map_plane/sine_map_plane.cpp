#include "programs/sine_map_plane/sine_map_plane.h"

#include <cstdint>

#include "display/console.h"
#include "display/screen.h"

namespace sine_map_plane {

namespace {

using display::ext;

// The colour index of the parameter c = cx + i cy: the orbit of the critical
// point P / 2 either shows a large imaginary part at step n, giving
// (n mod 8) + 1, or settles or stays for 64 steps, giving 3.
double colour_index(double cx, double cy, double P) {
  const double settled = static_cast<double>(0.001f);  // the single constant, widened
  double x = display::to_double(ext{P} / 2);
  double y = 0;
  for (double n = 1; n <= 64; ++n) {
    // The escape test looks at the y left by the previous step.
    if (display::abs(y) > 12) return display::to_double(display::mod_of(n, 8) + 1);
    const double e = display::to_double(display::exp(y));
    const double ei = display::to_double(1 / ext{e});
    const double ch = display::to_double((ext{ei} + e) / 2);  // cosh y
    const double sh = display::to_double((ext{e} - ei) / 2);  // sinh y
    const display::SinCos sc = display::sincos(x);            // one argument reduction for both
    const double sn = display::to_double(sc.sin);
    const double cs = display::to_double(sc.cos);
    // z -> P sin(z) + c with z = x + iy.
    const double xn = display::to_double(((ext{sn} * P) * ch) + cx);
    const double yn = display::to_double(((ext{cs} * P) * sh) + cy);
    const double D = display::to_double(display::abs(ext{y} - yn) + display::abs(ext{x} - xn));
    if (D < settled) return 3;
    x = xn;
    y = yn;
  }
  return 3;
}

}  // namespace

void run() {
  display::set_graphics_mode();
  display::clear_screen();
  const double P = display::to_double(ext{4} * display::atan(1));  // pi
  display::set_world_window(-320, -240, 319, 239);
  // Colour numbers by colour index; index 3 is for orbits that settle or stay.
  const double T[9] = {0, 1, 9, 2, 10, 4, 12, 14, 6};
  // The parameter window: half-width W and half-height H (3 pi / 4), in
  // N by M pixels (M = 180) on each side of the centre, square in c.
  const double W = P;
  const double H = display::to_double(ext{P} * static_cast<double>(0.75f));
  const double N = 240;
  const double M = display::to_double(display::floor_of((ext{H} * N) / W));

  // Only the quarter with non-negative real and imaginary parts is
  // computed; each result is plotted at its four mirror images.
  for (double I = 0; I <= N; ++I) {
    for (double J = 0; J <= M; ++J) {
      if (!display::poll_key().empty()) return;
      const double cx = display::to_double((ext{I} * W) / N);
      const double cy = display::to_double((ext{J} * H) / M);
      const double k = colour_index(cx, cy, P);
      const std::int16_t colour = display::to_int16(T[display::to_int16(k)]);
      display::plot_point(I, J, colour);
      display::plot_point(I, -J, colour);
      display::plot_point(-I, J, colour);
      display::plot_point(-I, -J, colour);
    }
  }
  display::wait_keys(1);
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "sine_map_plane",
    .draws = "the parameter plane of z -> pi sin(z) + c, coloured by escape step or settling, four-fold mirrored.",
    .input = "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
    .language = "Dutch",
    .summary = "The parameter plane of z -> pi sin(z) + c.",
    .keys = "Any key ends it.",
    .examples =
        "  sine_map_plane --headless --screenshot sine.png\n"
        "      draws the picture into sine.png, without a window\n"
        "  sine_map_plane --pace 300000\n"
        "      in a window, at 300000 display calls a second, to watch it draw\n",
};

}  // namespace sine_map_plane
