#include "programs/julia_filled/julia_filled.h"

#include "display/console.h"
#include "display/screen.h"

namespace julia_filled {

namespace {

using display::ext;

// One preset view: c = c_re + i c_im; w and h are the real and imaginary
// coordinates of the outermost drawn column and row; N is the number of
// columns on each side of the centre column.
struct View {
  float c_re, c_im, w, h, N;
};

// clang-format off
constexpr View views[8] = {
    //  c_re      c_im     w     h     N
    {-1.275f,  0.0f,    1.8f, 0.8f, 240},  // 1
    {-1.0f,    0.0f,    1.7f, 1.0f, 240},  // 2
    {-0.75f,   0.0f,    1.6f, 1.1f, 200},  // 3
    {0.25f,    0.0f,    1.0f, 1.3f, 120},  // 4
    {-0.3905f, 0.5868f, 1.5f, 1.2f, 200},  // 5
    {-0.1226f, 0.7449f, 1.4f, 1.2f, 160},  // 6
    {-0.11f,   0.67f,   1.4f, 1.3f, 160},  // 7
    {0.3f,     0.04f,   1.3f, 1.3f, 160},  // 8
};
// clang-format on

constexpr float step_limit = 100;

// Whether the starting point x + iy belongs to the picture: its orbit comes
// to rest, or stays within the escape bound for all the steps.
bool stays(float x, float y, const View& v) {
  for (float k = 1; k <= step_limit; ++k) {
    const float xn = display::to_float(ext{x} * x - ext{y} * y + v.c_re);
    const float yn = display::to_float(ext{x} * 2 * y + v.c_im);
    // The squared modulus before the step, and the squared step length.
    const float r = display::to_float(ext{x} * x + ext{y} * y);
    const float d = display::to_float((ext{x} - xn) * (ext{x} - xn) + (ext{y} - yn) * (ext{y} - yn));
    // Escape is tested first: a point that escapes is never drawn.
    if (r > 1000) return false;
    if (d < 0.0001f) return true;
    x = xn;
    y = yn;
  }
  return true;
}

// Draws the view column by column; returns false when a key ended it.
bool draw(const View& v) {
  const float M = display::to_float(display::floor_of(ext{v.h} * v.N / v.w));  // rows above the centre row
  // For real c the picture is symmetric in both axes, otherwise through the
  // origin only.
  const bool real_c = v.c_im == 0;
  const float J0 = real_c ? 0 : -M;
  for (float i = 0; i <= v.N; ++i) {
    for (float j = J0; j <= M; ++j) {
      if (!display::poll_key().empty()) return false;
      const float x = display::to_float(ext{v.w} * i / v.N);
      const float y = display::to_float(ext{v.h} * j / M);
      if (!stays(x, y, v)) continue;
      // In the drawing colour, 15.
      display::plot_point(i, j);
      display::plot_point(-i, -j);
      if (real_c) {
        display::plot_point(i, -j);
        display::plot_point(-i, j);
      }
    }
  }
  return true;
}

}  // namespace

void run() {
  display::set_graphics_mode();
  display::clear_screen();
  display::set_world_window(-320, -240, 319, 239);
  display::print_text("maak een keuze met een getal uit 1,2,...,8");
  display::new_line();
  const float choice = display::to_float(display::read_number("getal = "));
  display::clear_screen();
  for (int number = 1; number <= 8; ++number) {
    if (choice == number) {
      if (draw(views[number - 1])) display::wait_keys(1);
      return;
    }
  }
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "julia_filled",
    .draws = "one of eight preset filled Julia sets of z -> z^2 + c in one colour.",
    .input =
        "asks for a view number 1 to 8 (\"getal = \"), ended by Enter; any key stops the drawing, and a key ends the "
        "program once the picture is drawn.",
    .language = "Dutch",
    .glosses =
        "maak een keuze met een getal uit 1,2,...,8 = make a choice with a number from 1, 2, ..., 8\n"
        "getal = number\n",
    .summary = "One of eight filled Julia sets.",
    .keys = "Type a view number 1 to 8.",
    .screen_keys = "number",
    .examples =
        "  julia_filled --headless --keys '\"5\" Enter' --screenshot julia.png\n"
        "      draws view 5 into julia.png, without a window\n"
        "  julia_filled --keys '\"5\" Enter'\n"
        "      view 5 in a window, the number typed by the key script\n",
};

}  // namespace julia_filled
