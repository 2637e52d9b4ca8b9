/*
 * Starts the Game of Life through the shared host runner, giving it a description and the function
 * to run.
 */
#include "display/host/run_program.h"
#include "programs/life_grid/life_grid.h"

namespace {
// 999, because the generation counter starts at 1 and stops at 1000.
const display::About about = {
    "life_grid",
    "Conway's Game of Life on 119 x 89 cells from a seeded random start, up to 999 generations with a counter.",
    "a key to start (\"druk op een toets\"); a key stops it between generations; then a key ends the program.",
};
}  // namespace

int main(int argc, char** argv) { return display::run_program(argc, argv, about, life_grid::run); }
