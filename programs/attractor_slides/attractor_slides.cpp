#include "programs/attractor_slides/attractor_slides.h"

#include <array>

#include "display/console.h"
#include "display/screen.h"

namespace attractor_slides {

using display::ext;

namespace {

//                                       a       b      scale  x0
constexpr std::array<Picture, 7> pictures = {{{-0.48f, 0.93f, 20, 4},
                                              {0.31f, 1, 5, 12},
                                              {0.32f, 1, 16, -5},
                                              {-0.4f, 0.99f, 20, 4},
                                              {-0.4f, 1, 14, 4},
                                              {-0.4f, 1, 8, 20},
                                              {-0.2f, 1, 14, 10}}};

// Indexed by the present colour of a pixel plus one (0 for off the screen).
// The screen only holds 0, 2, 10, 14 and 15 while a picture is drawn, so
// only the entries 1, 3, 11 and 15 ever colour a point.
constexpr std::array<std::int16_t, 16> colour_steps = {0, 2, 10, 10, 4, 4, 12, 12, 12, 14, 14, 14, 15, 15, 15, 15};

// The step counter is a single like every other quantity; it stays whole.
constexpr float step_limit = 50000;
// Steps 0 to 100 let the orbit settle onto its attractor and draw nothing.
constexpr float undrawn_steps = 100;

// Follows the picture's orbit, drawing after the settling steps; a key ends it.
void draw_orbit(const Picture& picture) {
  Orbit orbit(picture);
  for (float n = 0; n <= step_limit; n += 1) {
    orbit.step();
    const ext u = ext{orbit.x} * picture.scale;
    const ext v = ext{orbit.y} * picture.scale;
    const std::int16_t colour = next_colour(display::read_point(u, v));
    if (n > undrawn_steps) display::plot_point(u, v, colour);
    if (!display::poll_key().empty()) return;
  }
}

}  // namespace

Orbit::Orbit(const Picture& picture)
    : a(picture.a),
      b(picture.b),
      c(display::to_float(2 - ext{2} * picture.a)),
      x(picture.x0),
      y(0),
      w(display::to_float(ext{a} * x + (ext{x} * c * x) / (ext{x} * x + 1))) {}

void Orbit::step() {
  const float z = x;
  x = display::to_float(ext{y} * b + w);
  const float t = display::to_float(ext{x} * x);
  w = display::to_float(ext{x} * a + (ext{t} * c) / (ext{t} + 1));
  y = display::to_float(ext{w} - z);
}

std::int16_t next_colour(int p) {
  // The remainder takes the sign of p, so p = -1 selects entry 0.
  const int q = p % 15 + 1;
  return colour_steps[q];
}

void run() {
  display::set_graphics_mode();
  display::clear_screen();
  // World (u, v) is pixel column u + 320, row 239 - v.
  display::set_world_window(-320, -240, 319, 239);

  for (std::size_t k = 0; k < pictures.size(); ++k) {
    draw_orbit(pictures[k]);
    display::beep();
    display::move_cursor(1, 1);
    if (k + 1 < pictures.size()) {
      display::print_text("druk op een toets voor vervolg");
      display::new_line();
      display::wait_keys(1);
      display::clear_screen();
    } else {
      display::print_text("einde programma");
      display::new_line();
    }
  }
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "attractor_slides",
    .draws =
        "seven orbit pictures of a Gumowski-Mira recurrence, one after another, each pixel's colour stepping on with "
        "every visit.",
    .input =
        "a key between pictures (\"druk op een toets voor vervolg\"); a key while a picture is drawn ends the program; "
        "it ends by itself after the seventh picture (\"einde programma\").",
    .language = "Dutch",
    .glosses =
        "druk op een toets voor vervolg = press a key to continue\n"
        "einde programma = end of program\n",
    .summary = "Seven orbit pictures whose pixels brighten with every visit.",
    .keys = "A key between pictures.",
    .scripts =
        "  A slide show polls once per step, so ungated keys would end its first\n"
        "  picture; gate each key past the picture before it (50,001 polls each):\n"
        "    attractor_slides --headless --keys '@50002 Space @100003 Space'\n"
        "        --screenshot 'slide-%d.png'\n",
    .examples =
        "  attractor_slides --headless --screenshot attractor.png\n"
        "      draws the first of the seven pictures into attractor.png, without a\n"
        "      window\n"
        "  attractor_slides --headless --keys '@50002 Space' \\\n"
        "    --screenshot 'slide-%d.png'\n"
        "      the first two pictures, slide-1.png and slide-2.png (and the screen at\n"
        "      the end again, slide-3.png)\n",
};

}  // namespace attractor_slides
