#include "programs/mandelbrot_centred/mandelbrot_centred.h"

#include "display/console.h"
#include "display/screen.h"

namespace mandelbrot_centred {

using display::ext;

// The point c and the orbit are doubles; the picture's sizes, the counters,
// the step count and the colour table are singles. Each formula is worked
// out in extended precision and rounded when stored.
void run() {
  display::set_graphics_mode();
  display::clear_screen();
  // World (x, y) is pixel column x + 320, row 239 - y.
  display::set_world_window(-320, -240, 319, 239);

  // Used as typed: a huge half-width overflows in the iteration and stops
  // the program with a run-time error.
  const double xc = display::read_number("x coordinaat centrum = ");
  const double yc = display::read_number("y coordinaat centrum = ");
  const double h = display::read_number("halve breedte = ");
  display::clear_screen();

  const float A = 200;                                                   // half-width of the picture in pixels
  const float B = display::to_float(display::floor_of(ext{A} * 0.75f));  // half-height in pixels: 150
  const float M = 200;                                                   // the largest number of steps
  const float T[9] = {0, 1, 9, 2, 10, 4, 12, 6, 14};                     // colour table

  for (float I = -A; I <= A; I += 1) {
    const double cr = display::to_double(ext{h} * I / A + xc);
    for (float J = -B; J <= B; J += 1) {
      const double ci = display::to_double(ext{0.75f} * J * h / B + yc);

      // The orbit starts from z = c, so n is at least 1 when it stops.
      double x = cr;
      double y = ci;
      double r = 0;
      float n = 0;
      do {
        const double x_old = x;
        x = display::to_double((ext{x} * x - ext{y} * y) + cr);
        y = display::to_double((ext{x_old} * 2) * y + ci);
        r = display::to_double(ext{x} * x + ext{y} * y);
        n = display::to_float(ext{n} + 1);
      } while (!(r > 100) && n != M);

      const float k = display::to_float(n < 40 ? display::mod_of(n, 8) + 1 : 0);  // colour index
      display::plot_point(I, J, display::to_int16(T[display::to_int16(k)]));

      if (!display::poll_key().empty()) return;
    }
  }
  display::wait_keys(1);
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "mandelbrot_centred",
    .draws = "the Mandelbrot set around a typed centre and half-width, in eight-colour bands.",
    .input =
        "asks for the x and y coordinates of the centre and the half-width (\"x coordinaat centrum\", \"y coordinaat "
        "centrum\", \"halve breedte\"), each ended by Enter; any key stops the drawing, and a key ends the program "
        "once the picture is drawn.",
    .language = "Dutch",
    .glosses =
        "x coordinaat centrum = x coordinate of the centre\n"
        "y coordinaat centrum = y coordinate of the centre\n"
        "halve breedte = half-width\n",
    .summary = "The Mandelbrot set around a typed centre and half-width.",
    .keys = "Type three numbers, each ended by Enter.",
    .screen_keys = "number",
    .examples =
        "  mandelbrot_centred --headless --screenshot centred.png \\\n"
        "    --keys '\"-0.1\" Enter \"0.9\" Enter \"0.1\" Enter'\n"
        "      the set around -0.1 + 0.9i, half-width 0.1, into centred.png\n"
        "  mandelbrot_centred --keys '\"-0.75\" Enter \"0\" Enter \"1.5\" Enter'\n"
        "      the whole set in a window, the three numbers typed by the key script\n",
};

}  // namespace mandelbrot_centred
