#include "display/screen.h"
#include "programs/mandelbrot_silhouette/mandelbrot_silhouette.h"

int main(int argc, char** argv) {
  return display::run_program(argc, argv, "mandelbrot_silhouette", mandelbrot_silhouette::run);
}
