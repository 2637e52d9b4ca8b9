/*
 * Checks the worker count in the environment, then starts the explorer through the shared host
 * runner; a bad count ends the program with status 2.
 */
#include <iostream>
#include <string>

#include "display/host/run_program.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"

namespace {
// Sets no check member, unlike mandelbrot_explorer::about, so main makes that test itself.
const display::About about = {
    "mandelbrot_explorer",
    "the Mandelbrot set by progressive refinement (six passes, blocks of 32 down to 1 pixel), with a side panel of "
    "data and keys and a zoom frame.",
    "asks for the centre X and Y and the half-width D (three Enters give the default view, -0.75 + 0i, D = 1.6), then "
    "any key starts the drawing. While it draws: F2 side panel on or off, F3 and F4 iteration limit up and down, F5 "
    "and F6 zoom frame smaller and larger, the arrow keys move the frame, F7 draws the part inside the frame, F9 "
    "starts again from the questions, F10 ends (then any key); other keys are ignored.",
};
}  // namespace

int main(int argc, char** argv) {
  // A bad worker count is refused as a bad option is, before the program starts.
  std::string error;
  // The count is dropped here, as run() reads it again; an unset variable passes, "8x" does not.
  if (!mandelbrot_explorer::workers_from_environment(error)) {
    std::cerr << "mandelbrot_explorer: " << error << '\n';
    return 2;
  }
  return display::run_program(argc, argv, about, mandelbrot_explorer::run);
}
