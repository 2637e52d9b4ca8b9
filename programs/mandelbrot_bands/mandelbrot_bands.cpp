#include "programs/mandelbrot_bands/mandelbrot_bands.h"

#include "display/console.h"
#include "display/screen.h"

namespace mandelbrot_bands {

using display::ext;

// Every quantity is a single, loop counters and the step count included;
// each formula is worked out in extended precision and rounded when stored.
void run() {
  display::set_graphics_mode();
  display::clear_screen();
  // World (x, y) is pixel column x + 320, row 239 - y.
  display::set_world_window(-320, -240, 319, 239);

  const float A = 1.6f;    // half-width of the complex window along the real axis
  const float B = 1.34f;   // half-height along the imaginary axis
  const float C = -0.65f;  // real part of the window centre; the imaginary centre is 0
  const float N = 260;     // half-width of the picture in pixels
  const float M = display::to_float(display::floor_of(ext{B} * N / A));  // half-height in pixels: 217
  const float T[9] = {0, 1, 9, 2, 10, 4, 12, 6, 14};                     // colour table

  // The frame lies one pixel outside the area the picture can reach.
  display::draw_box(ext{N} + 1, ext{M} + 1, -ext{N} - 1, -ext{M} - 1, 4);

  for (float I = -N; I <= N; I += 1) {
    const float cx = display::to_float(ext{A} * I / N + C);
    for (float J = 0; J <= M; J += 1) {
      const float cy = display::to_float(ext{B} * J / M);
      const float s = display::to_float((ext{cx} * cx + ext{cy} * cy) * 4);
      // Four times the squared distance of c from 1/4.
      const float t = display::to_float((ext{s} - ext{cx} * 2) + ext{1} / 4);

      // Inside the disc of radius 1/4 around -1, or inside the main
      // cardioid: the point never escapes and is left unplotted.
      const bool in_bulb = (ext{cx} * 8 + s) + ext{15} / 4 < 0;
      const bool spared = in_bulb || ((t - display::sqrt(t)) + ext{cx} * 2) - ext{1} / 2 < 0;

      if (!spared) {
        // The orbit starts from z = c, so n is at least 1 when it stops.
        float x = cx;
        float y = cy;
        float r = 0;
        float n = 0;
        do {
          const float x_old = x;
          x = display::to_float((ext{x} * x - ext{y} * y) + cx);
          y = display::to_float((ext{x_old} * 2) * y + cy);
          r = display::to_float(ext{x} * x + ext{y} * y);
          n = display::to_float(ext{n} + 1);
        } while (!(r > 100) && n != 50);

        const float k = display::to_float(n < 40 ? display::mod_of(n, 8) + 1 : 0);  // colour index
        if (n > 3) {
          const int colour = display::to_int16(T[display::to_int16(k)]);
          display::plot_point(I, J, colour);
          display::plot_point(I, -J, colour);  // the mirror image below the real axis
        }
      }

      if (!display::poll_key().empty()) return;
    }
  }
  display::wait_keys(1);
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "mandelbrot_bands",
    .draws = "the Mandelbrot set in single precision, in eight-colour bands by escape count.",
    .input = "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
    .language = "Dutch",
    .summary = "The Mandelbrot set in eight-colour escape bands.",
    .keys = "Any key ends it.",
    .examples =
        "  mandelbrot_bands --headless --screenshot bands.png\n"
        "      draws the picture into bands.png, without a window\n"
        "  mandelbrot_bands --fullscreen\n"
        "      the picture filling the desktop; a key ends it\n",
};

}  // namespace mandelbrot_bands
