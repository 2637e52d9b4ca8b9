#include "display/screen.h"
#include "programs/mandelbrot_centred/mandelbrot_centred.h"

int main(int argc, char** argv) {
  return display::run_program(argc, argv, "mandelbrot_centred", mandelbrot_centred::run);
}
