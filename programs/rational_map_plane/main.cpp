/*
 * Starts the mirrored quarter-plane drawing through run_program and returns its result as the exit
 * status.
 */
#include "display/host/run_program.h"
#include "programs/rational_map_plane/rational_map_plane.h"

namespace {
// Filled by position, so the strings must keep the order name, draws, input.
const display::About about = {
    "rational_map_plane",
    "the parameter plane of z -> c (z^2 + 1/z^2) started at z = 1, in fourteen-colour escape bands, four-fold "
    "mirrored.",
    "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
};
}  // namespace

int main(int argc, char** argv) { return display::run_program(argc, argv, about, rational_map_plane::run); }
