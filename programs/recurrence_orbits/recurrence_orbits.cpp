/*
 * Draws three pictures one after another, each a table of start points whose orbits are overlaid
 * in one world window. For each table entry, draw_picture runs follow_orbit, which hands every
 * point straight to plot_point, so no orbit is stored. Points are in world coordinates, so the
 * window has to be set before a picture is drawn. The first two pictures stay up until a key is
 * pressed; the third ends the run without a wait.
 */
#include "programs/recurrence_orbits/recurrence_orbits.h"

#include <array>
#include <span>

#include "display/console.h"
#include "display/screen.h"

namespace recurrence_orbits {

namespace {

struct Start {
  float x;  // the orbit starts at (x, 0)
  float K;  // thousands of steps
};

// A K of 2 plots 2001 points, because follow_orbit counts from 0 to 2000 inclusive; these three
// orbits make 6003 plots.
constexpr std::array<Start, 3> picture_1 = {{{7, 2}, {-12, 2}, {-21, 2}}};
constexpr std::array<Start, 7> picture_2 = {{{9.8f, 1}, {20, 4}, {15, 2}, {2, 4}, {18, 2}, {25, 6}, {7.5f, 4}}};
constexpr std::array<Start, 5> picture_3 = {{{8, 2}, {20, 2}, {15, 6}, {5.3f, 2}, {9, 2}}};

// The orbits in drawing order, in the drawing colour; no key is read meanwhile.
void draw_picture(float mu, std::span<const Start> orbits) {
  for (const Start& start : orbits)
    follow_orbit(mu, start.x, start.K, [](float x, float y) { display::plot_point(x, y); });
}

// The prompt is printed over the finished picture and stays there until the next clear_screen.
void wait_step() {
  display::move_cursor(1, 1);
  display::print_text("druk op een toets");
  display::new_line();
  display::wait_keys(1);
}

}  // namespace

void run() {
  display::set_graphics_mode();
  display::clear_screen();
  display::set_world_window(-40, -30, 40, 30);

  draw_picture(0.3f, picture_1);
  display::beep();
  wait_step();

  // Removes both the prompt and the first picture, whose orbits would otherwise show through; the
  // world window carries over.
  display::clear_screen();
  draw_picture(-0.05f, picture_2);
  wait_step();

  // 64 by 48 units instead of 80 by 60 enlarges this picture 1.25 times: x = 8 lands at column
  // 399, not 383.
  display::set_world_window(-32, -24, 32, 24);
  display::clear_screen();
  draw_picture(0.18f, picture_3);
  display::move_cursor(1, 1);
  display::print_text("einde programma");
  display::new_line();
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "recurrence_orbits",
    .draws = "three orbit pictures of a two-dimensional recurrence in two world windows, with a tone after the first.",
    .input =
        "a key after each of the first two pictures (\"druk op een toets\"); keys are not read while a picture is "
        "drawn; it ends by itself after the third picture (\"einde programma\").",
    .language = "Dutch",
    .glosses =
        "druk op een toets = press a key\n"
        "einde programma = end of program\n",
    .summary = "Three orbit pictures of a two-dimensional recurrence.",
    .keys = "A key between pictures.",
    .examples =
        "  recurrence_orbits --headless --keys 'Space Space' \\\n"
        "    --screenshot 'orbit-%d.png'\n"
        "      the three pictures, each at its wait for a key: orbit-1.png to\n"
        "      orbit-3.png\n"
        "  recurrence_orbits --headless --keys Space --screenshot orbit.png\n"
        "      the second picture into orbit.png, without a window\n",
};

}  // namespace recurrence_orbits
