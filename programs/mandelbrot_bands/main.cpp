#include "display/screen.h"
#include "programs/mandelbrot_bands/mandelbrot_bands.h"

int main(int argc, char** argv) { return display::run_program(argc, argv, "mandelbrot_bands", mandelbrot_bands::run); }
