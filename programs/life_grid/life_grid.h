// Conway's Game of Life on 119 x 89 cells inside a dead border, from a
// seeded random start, for up to 999 generations with a counter.
#pragma once

#include "display/about.h"

namespace life_grid {
void run();
extern const display::About about;
}  // namespace life_grid
