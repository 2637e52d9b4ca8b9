/*
 * Passes the drawing routine and its description to run_program, whose result becomes the exit
 * status.
 */
#include "display/host/run_program.h"
#include "programs/mandelbrot_silhouette/mandelbrot_silhouette.h"

namespace {
const display::About about = {
    "mandelbrot_silhouette",
    "the whole Mandelbrot set in yellow on black, its filaments shown by a distance estimate.",
    "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
};
}  // namespace

// The unqualified about is the one above, not mandelbrot_silhouette::about.
int main(int argc, char** argv) { return display::run_program(argc, argv, about, mandelbrot_silhouette::run); }
