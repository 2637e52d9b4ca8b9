#include "programs/julia_bands/julia_bands.h"

#include <cstdint>

#include "display/console.h"
#include "display/screen.h"

namespace julia_bands {

namespace {

using display::ext;

// One preset view: c = c_re + i c_im; w and h are the real and imaginary
// coordinates of the outermost drawn column and row; n is the step limit,
// N the number of columns on each side of the centre column, s the number
// of steps per colour band.
struct View {
  float c_re, c_im, w, h, n, N, s;
};

// clang-format off
constexpr View views[6] = {
    //  c_re      c_im     w      h     n     N     s
    {-1.029f,  0.3863f, 2.0f, 1.2f, 100, 240, 1},  // 1
    {-0.75f,   0.0f,    1.8f, 1.2f,  50, 240, 1},  // 2
    {-0.7454f, 0.1103f, 1.6f, 1.0f, 200, 200, 5},  // 3
    {-0.55f,   0.0f,    1.6f, 1.2f, 100, 200, 1},  // 4
    {-0.1226f, 0.7449f, 1.7f, 1.5f, 100, 180, 1},  // 5
    {0.1f,     0.3f,    1.5f, 1.5f, 100, 160, 1},  // 6
};
// clang-format on

// Colour numbers by colour index; index 0, black, is for orbits that
// neither escape nor come to rest.
constexpr float T[9] = {0, 1, 9, 2, 10, 4, 12, 6, 14};

// The colour index of step k in bands of s steps: 1 to 8, repeating.
float band(float k, float s) { return display::to_float(display::mod_of(display::floor_of(ext{k} / s), 8) + 1); }

// The colour index of the starting point x + iy: the band of the step at
// which the orbit escapes or comes to rest, or 0.
float colour_index(float x, float y, const View& v) {
  for (float k = 1; k <= v.n; ++k) {
    const float xn = display::to_float(ext{x} * x - ext{y} * y + v.c_re);
    const float yn = display::to_float(ext{x} * 2 * y + v.c_im);
    // The squared modulus before the step, and the squared step length.
    const float r = display::to_float(ext{x} * x + ext{y} * y);
    const float d = display::to_float((ext{x} - xn) * (ext{x} - xn) + (ext{y} - yn) * (ext{y} - yn));
    if (r > 1000) return band(k, v.s);
    if (d < 0.0001f) return band(k, v.s);
    x = xn;
    y = yn;
  }
  return 0;
}

// Draws the view column by column; a key pressed meanwhile ends it.
void draw(const View& v) {
  const float M = display::to_float(display::floor_of(ext{v.h} * v.N / v.w));  // rows above the centre row
  // For real c the picture is symmetric in both axes, otherwise through the
  // origin only.
  const bool real_c = v.c_im == 0;
  const float J0 = real_c ? 0 : -M;
  for (float i = 0; i <= v.N; ++i) {
    for (float j = J0; j <= M; ++j) {
      if (!display::poll_key().empty()) return;
      const float x = display::to_float(ext{v.w} * i / v.N);
      const float y = display::to_float(ext{v.h} * j / M);
      const std::int16_t colour = display::to_int16(T[display::to_int16(colour_index(x, y, v))]);
      display::plot_point(i, j, colour);
      display::plot_point(-i, -j, colour);
      if (real_c) {
        display::plot_point(i, -j, colour);
        display::plot_point(-i, j, colour);
      }
    }
  }
}

}  // namespace

void run() {
  display::set_graphics_mode();
  display::clear_screen();
  display::set_world_window(-320, -240, 319, 239);
  display::print_text("maak een keuze met een getal uit 1,2,...,6");
  display::new_line();
  const float choice = display::to_float(display::read_number("keuze = "));
  display::clear_screen();
  for (int number = 1; number <= 6; ++number) {
    if (choice == number) {
      draw(views[number - 1]);
      return;
    }
  }
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "julia_bands",
    .draws = "one of six preset Julia sets of z -> z^2 + c in colour bands by escape or settling step.",
    .input =
        "asks for a view number 1 to 6 (\"keuze = \"), ended by Enter; any key stops the drawing; the program ends "
        "when the picture is drawn.",
    .language = "Dutch",
    .glosses =
        "maak een keuze met een getal uit 1,2,...,6 = make a choice with a number from 1, 2, ..., 6\n"
        "keuze = choice\n",
    .summary = "One of six Julia sets in colour bands.",
    .keys = "Type a view number 1 to 6.",
    .screen_keys = "number",
    .examples =
        "  julia_bands --headless --keys '\"1\" Enter' --screenshot julia_bands.png\n"
        "      draws view 1 into julia_bands.png, without a window\n"
        "  julia_bands --headless --keys '\"3\" Enter' --record-frames julia.gif \\\n"
        "    --frame-every 5000\n"
        "      view 3 as it is drawn, as an animated GIF\n",
};

}  // namespace julia_bands
