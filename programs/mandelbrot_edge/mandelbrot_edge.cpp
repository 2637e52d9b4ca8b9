#include "programs/mandelbrot_edge/mandelbrot_edge.h"

#include <cstdint>

#include "display/console.h"
#include "display/screen.h"

namespace mandelbrot_edge {

using display::ext;

// The parameter, the orbit and the derivative are doubles; only the squared
// modulus r, its logarithm L and the derivative's modulus D are singles.
// Each formula is worked out in extended precision and rounded when stored.
void run() {
  display::set_graphics_mode();
  display::clear_screen();
  // World (u, v) is pixel column u + 320, row 239 - v.
  display::set_world_window(-320, -240, 319, 239);

  const double cx0 = -0.16f;  // centre of the view
  const double cy0 = 1.03f;
  const double d = 0.025f;                                                      // half-width
  const double e = display::to_double(ext{d} * 0.75f);                          // half-height
  const std::int16_t P = 200;                                                   // columns on each side
  const std::int16_t Q = display::to_int16(display::floor_of(ext{P} * 0.75f));  // rows: 150
  const std::int16_t last_step = 200;
  const float guard = 1e-8f;           // added to the squared modulus
  const float distance_factor = 0.4f;  // of a pixel width
  const int yellow = 14;

  for (std::int16_t i = -P; i <= P; ++i) {
    for (std::int16_t j = -Q; j <= Q; ++j) {
      const double cx = display::to_double(ext{d} * i / P + cx0);
      const double cy = display::to_double(ext{e} * j / Q + cy0);
      double x = cx;
      double y = cy;
      double dx = 1;  // dz/dc
      double dy = 0;

      if (!display::poll_key().empty()) return;

      for (std::int16_t k = 0; k <= last_step; ++k) {
        // The derivative is taken at the point before the step.
        const double xn = display::to_double(ext{x} * x - ext{y} * y + cx);
        const double yn = display::to_double(ext{x} * 2 * y + cy);
        const double dxn = display::to_double((ext{x} * dx - ext{y} * dy) * 2 + 1);
        const double dyn = display::to_double((ext{y} * dx + ext{x} * dy) * 2);
        float r = display::to_float(ext{xn} * xn + ext{yn} * yn + guard);
        if (r > 128) {
          display::keep_in_memory(r);  // across ln's call, for the root after it
          // 2 |z| ln |z| / |dz| for the point after the step.
          const float L = display::to_float(display::ln(r));
          const float D = display::to_float(display::sqrt(ext{dxn} * dxn + ext{dyn} * dyn));
          const double est = display::to_double(ext{L} * display::sqrt(r) / D);
          if (est < ext{d} * distance_factor / P) display::plot_point(i, j, yellow);
          break;
        }
        x = xn;
        y = yn;
        dx = dxn;
        dy = dyn;
      }
    }
  }
  display::wait_keys(1);
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "mandelbrot_edge",
    .draws = "a magnified piece of the Mandelbrot set's boundary around -0.16 + 1.03i, drawn by distance estimate.",
    .input = "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
    .language = "Dutch",
    .summary = "A magnified piece of the boundary around -0.16 + 1.03i.",
    .keys = "Any key ends it.",
    .examples =
        "  mandelbrot_edge --headless --screenshot edge.png\n"
        "      draws the picture into edge.png, without a window\n"
        "  mandelbrot_edge --scale 1\n"
        "      in a window of 640 x 480 pixels, one to each pixel of the screen\n",
};

}  // namespace mandelbrot_edge
