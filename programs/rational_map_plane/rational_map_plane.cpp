#include "programs/rational_map_plane/rational_map_plane.h"

#include <cstdint>

#include "display/console.h"
#include "display/screen.h"

namespace rational_map_plane {

namespace {

using display::ext;

// The colour number of the parameter c = cx + i cy: (n mod 14) + 1 when the
// orbit of z = 1 is seen outside radius 8 at step n, 9 when it stays inside
// for 100 steps.
float colour_number(double cx, double cy) {
  double zr = 1;
  double zi = 0;
  for (float n = 1; n <= 100; ++n) {
    const double s = display::to_double((ext{zr} * zr) + (ext{zi} * zi));
    // |z|^4 plus a small constant, so that z = 0 has a finite 1/z^2.
    const double d = display::to_double((ext{s} * s) + 1E-8f);
    // The escape test comes before the step: n is one more than the steps made.
    if (s > 64) return display::to_float(display::mod_of(n, 14) + 1);
    const double ar = display::to_double((ext{zr} * zr) - (ext{zi} * zi));  // z^2
    const double ai = display::to_double((ext{zr} * 2) * zi);
    const double ur = display::to_double(ext{ar} / d);  // the regularised 1/z^2
    const double ui = display::to_double((-ext{ai}) / d);
    const double pr = display::to_double(ext{ur} + ar);  // z^2 + 1/z^2
    const double pi = display::to_double(ext{ui} + ai);
    zr = display::to_double((ext{pr} * cx) - (ext{pi} * cy));  // times c
    zi = display::to_double((ext{pi} * cx) + (ext{pr} * cy));
  }
  return 9;
}

}  // namespace

void run() {
  display::set_graphics_mode();
  display::clear_screen();
  display::set_world_window(-320, -240, 319, 239);
  // The computed quarter: c from 0 to W along the real axis and 0 to H
  // along the imaginary axis, in A by B pixels.
  const double W = static_cast<double>(0.8f);
  const double H = static_cast<double>(0.8f);
  const float A = 200;
  const float B = display::to_float(display::floor_of((ext{H} * A) / W));

  for (float I = 0; I <= A; ++I) {
    const double cx = display::to_double((ext{W} * I) / A);
    for (float J = 0; J <= B; ++J) {
      const double cy = display::to_double((ext{H} * J) / B);
      const float k = colour_number(cx, cy);
      const std::int16_t colour = display::to_int16(k);
      // Each result is plotted at its mirror images in both axes.
      display::plot_point(I, J, colour);
      display::plot_point(I, -J, colour);
      display::plot_point(-I, J, colour);
      display::plot_point(-I, -J, colour);
      if (!display::poll_key().empty()) return;
    }
  }
  display::wait_keys(1);
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "rational_map_plane",
    .draws =
        "the parameter plane of z -> c (z^2 + 1/z^2) started at z = 1, in fourteen-colour escape bands, four-fold "
        "mirrored.",
    .input = "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
    .language = "Dutch",
    .summary = "The parameter plane of z -> c (z^2 + 1/z^2).",
    .keys = "Any key ends it.",
    .examples =
        "  rational_map_plane --headless --screenshot plane.png\n"
        "      draws the picture into plane.png, without a window\n"
        "  rational_map_plane --headless --record-frames plane.gif \\\n"
        "    --frame-every 20000\n"
        "      the picture as it is drawn, as an animated GIF\n",
};

}  // namespace rational_map_plane
