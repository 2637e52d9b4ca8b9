#include "programs/julia_bands/julia_bands.h"

#include "display/screen.h"

int main(int argc, char** argv) { return display::run_program(argc, argv, "julia_bands", julia_bands::run); }
