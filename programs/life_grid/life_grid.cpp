#include "programs/life_grid/life_grid.h"

#include <cstdint>
#include <vector>

#include "display/console.h"
#include "display/screen.h"

namespace life_grid {

using display::ext;

namespace {

// Cells 0 to NX across and 0 to NY up, each 1 (live) or 0 (dead). Only the
// interior is ever written, so the border stays dead.
class Grid {
 public:
  Grid(std::int16_t NX, std::int16_t NY) : height_(NY + 1), cells_((NX + 1) * (NY + 1), 0) {}
  std::int16_t& operator()(int i, int j) { return cells_[i * height_ + j]; }
  std::int16_t operator()(int i, int j) const { return cells_[i * height_ + j]; }

 private:
  int height_;
  std::vector<std::int16_t> cells_;
};

constexpr int live_colour = 10;
constexpr int dead_colour = 0;

// Cell (i, j) is the 3 x 3 square centred on world (4i, 4j).
void draw_cell(int i, int j, int colour) { display::fill_box(i * 4 - 1, j * 4 - 1, i * 4 + 1, j * 4 + 1, colour); }

}  // namespace

void run() {
  display::set_graphics_mode();
  display::clear_screen();
  display::seed_random(11);

  const float P = 20;           // percentage of live cells in the start pattern
  const std::int16_t NX = 120;  // cells 1 to NX - 1 live, 0 and NX are border
  const std::int16_t NY = 90;   // cells 1 to NY - 1 live, 0 and NY are border
  std::int16_t G = 1;           // the generation being worked out
  const std::int16_t GMAX = 1000;
  const float Q = display::to_float(ext{P} / 100);  // chance of a live start cell

  // World (x, y) is pixel column x + 80, row 419 - y.
  display::set_world_window(NX * 2 - 320, NY * 2 - 240, NX * 2 + 319, NY * 2 + 239);
  display::draw_box(-4, -3, NX * 4 + 4, NY * 4 + 3, 9);

  Grid CUR(NX, NY);   // the current generation
  Grid NEXT(NX, NY);  // the generation being built

  for (int i = 1; i <= NX - 1; ++i) {
    for (int j = 1; j <= NY - 1; ++j) {
      const float R = display::to_float(display::next_random());
      if (Q > R) {
        CUR(i, j) = 1;
        draw_cell(i, j, live_colour);
      }
    }
  }

  display::move_cursor(1, 1);
  display::print_text("druk op een toets");
  display::new_line();
  display::wait_keys(1);
  display::move_cursor(1, 1);
  display::spaces(40);
  display::new_line();

  // The key is looked at only between generations: one that comes during a
  // generation lets it finish.
  while (G < GMAX && display::poll_key().empty()) {
    display::move_cursor(1, 1);
    display::print_number(static_cast<float>(G));
    display::new_line();

    // Neighbours are read from CUR only; the screen shows each decision at once.
    for (int i = 1; i <= NX - 1; ++i) {
      for (int j = 1; j <= NY - 1; ++j) {
        const std::int16_t a = CUR(i, j);
        NEXT(i, j) = a;
        const std::int16_t s = CUR(i, j - 1) + CUR(i - 1, j - 1) + CUR(i + 1, j - 1) + CUR(i + 1, j) + CUR(i - 1, j) +
                               CUR(i, j + 1) + CUR(i - 1, j + 1) + CUR(i + 1, j + 1);
        if (a == 1 && (s > 3 || s < 2)) {
          draw_cell(i, j, dead_colour);
          NEXT(i, j) = 0;
        } else if (a == 0 && s == 3) {
          draw_cell(i, j, live_colour);
          NEXT(i, j) = 1;
        }
      }
    }

    for (int i = 1; i <= NX - 1; ++i) {
      for (int j = 1; j <= NY - 1; ++j) {
        CUR(i, j) = NEXT(i, j);
        if (CUR(i, j) == 1) draw_cell(i, j, live_colour);
      }
    }

    G = G + 1;
  }

  display::wait_keys(1);
}

// What the program says of itself: --help, its manual page and the web
// page's list.
const display::About about = {
    .name = "life_grid",
    .draws =
        "Conway's Game of Life on 119 x 89 cells from a seeded random start, up to 999 generations with a counter.",
    .input = "a key to start (\"druk op een toets\"); a key stops it between generations; then a key ends the program.",
    .language = "Dutch",
    .glosses = "druk op een toets = press a key\n",
    .summary = "Conway's Game of Life, 999 generations from a seeded start.",
    .keys = "A key to start, a key to stop.",
    .examples =
        "  life_grid --headless --keys Enter --screenshot life.png\n"
        "      all 999 generations, the last one in life.png, without a window\n"
        "  life_grid --headless --keys 'Enter @101 x' --record-frames life.gif \\\n"
        "    --frame-every 2\n"
        "      the generations until x stops them at the 101st key poll, as an animated\n"
        "      GIF of every second one\n",
};

}  // namespace life_grid
