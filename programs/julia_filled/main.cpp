/*
 * Starts the filled Julia program through the shared host runner and returns its status.
 */
#include "display/host/run_program.h"
#include "programs/julia_filled/julia_filled.h"

namespace {
// Filled by position: name, picture, input; reordering the strings would still compile.
const display::About about = {
    "julia_filled",
    "one of eight preset filled Julia sets of z -> z^2 + c in one colour.",
    "asks for a view number 1 to 8 (\"getal = \"), ended by Enter; any key stops the drawing, and a key ends the "
    "program once the picture is drawn.",
};
}  // namespace

int main(int argc, char** argv) { return display::run_program(argc, argv, about, julia_filled::run); }
