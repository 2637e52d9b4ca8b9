#include "display/screen.h"
#include "programs/life_grid/life_grid.h"

int main(int argc, char** argv) { return display::run_program(argc, argv, "life_grid", life_grid::run); }
