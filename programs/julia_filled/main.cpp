#include "programs/julia_filled/julia_filled.h"

#include "display/screen.h"

int main(int argc, char** argv) { return display::run_program(argc, argv, "julia_filled", julia_filled::run); }
