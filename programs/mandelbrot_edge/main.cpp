/*
 * Starts the boundary close-up through the shared host runner, with its own description.
 */
#include "display/host/run_program.h"
#include "programs/mandelbrot_edge/mandelbrot_edge.h"

namespace {
// The centre quoted here repeats cx0 and cy0 in run(), so they change together.
const display::About about = {
    "mandelbrot_edge",
    "a magnified piece of the Mandelbrot set's boundary around -0.16 + 1.03i, drawn by distance estimate.",
    "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
};
}  // namespace

int main(int argc, char** argv) { return display::run_program(argc, argv, about, mandelbrot_edge::run); }
