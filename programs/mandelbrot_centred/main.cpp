/*
 * Starts the typed-centre Mandelbrot program through the shared host runner and returns its
 * status.
 */
#include "display/host/run_program.h"
#include "programs/mandelbrot_centred/mandelbrot_centred.h"

namespace {
// The quoted prompts must match those run() prints, which add " = "; mandelbrot_centred::about
// holds the same text.
const display::About about = {
    "mandelbrot_centred",
    "the Mandelbrot set around a typed centre and half-width, in eight-colour bands.",
    "asks for the x and y coordinates of the centre and the half-width (\"x coordinaat centrum\", \"y coordinaat "
    "centrum\", \"halve breedte\"), each ended by Enter; any key stops the drawing, and a key ends the program once "
    "the picture is drawn.",
};
}  // namespace

int main(int argc, char** argv) { return display::run_program(argc, argv, about, mandelbrot_centred::run); }
