// Conway's Game of Life on 119 x 89 cells inside a dead border, from a
// seeded random start, for up to 999 generations with a counter.
#pragma once

namespace life_grid {
void run();
}
