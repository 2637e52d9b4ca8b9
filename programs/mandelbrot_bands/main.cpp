/*
 * Starts the banded Mandelbrot program through the shared host runner.
 */
#include "display/host/run_program.h"
#include "programs/mandelbrot_bands/mandelbrot_bands.h"

namespace {
// A key during the drawing returns at once, skipping the final wait for a key.
const display::About about = {
    "mandelbrot_bands",
    "the Mandelbrot set in single precision, in eight-colour bands by escape count.",
    "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
};
}  // namespace

int main(int argc, char** argv) { return display::run_program(argc, argv, about, mandelbrot_bands::run); }
