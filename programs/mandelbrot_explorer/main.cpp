#include "display/screen.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"

int main(int argc, char** argv) {
  return display::run_program(argc, argv, "mandelbrot_explorer", mandelbrot_explorer::run);
}
