/*
 * Starts the banded Julia program through the shared host runner, with a description held here.
 */
#include "display/host/run_program.h"
#include "programs/julia_bands/julia_bands.h"

namespace {
// Repeats the opening texts of julia_bands::about, so a change belongs in both.
const display::About about = {
    "julia_bands",
    "one of six preset Julia sets of z -> z^2 + c in colour bands by escape or settling step.",
    "asks for a view number 1 to 6 (\"keuze = \"), ended by Enter; any key stops the drawing; the program ends when "
    "the picture is drawn.",
};
}  // namespace

int main(int argc, char** argv) { return display::run_program(argc, argv, about, julia_bands::run); }
