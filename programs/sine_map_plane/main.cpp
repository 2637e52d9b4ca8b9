/*
 * Hands the sine map drawing to run_program and exits with the value it returns.
 */
#include "display/host/run_program.h"
#include "programs/sine_map_plane/sine_map_plane.h"

namespace {
const display::About about = {
    "sine_map_plane",
    "the parameter plane of z -> pi sin(z) + c, coloured by escape step or settling, four-fold mirrored.",
    "none; any key stops the drawing, and a key ends the program once the picture is drawn.",
};
}  // namespace

// run is passed uncalled, so nothing is drawn until run_program invokes it.
int main(int argc, char** argv) { return display::run_program(argc, argv, about, sine_map_plane::run); }
