#include "display/screen.h"
#include "programs/mandelbrot_edge/mandelbrot_edge.h"

int main(int argc, char** argv) { return display::run_program(argc, argv, "mandelbrot_edge", mandelbrot_edge::run); }
