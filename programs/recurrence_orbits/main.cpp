/*
 * Lets run_program carry out the three-picture show and returns its result as the exit status.
 */
#include "display/host/run_program.h"
#include "programs/recurrence_orbits/recurrence_orbits.h"

namespace {
// Repeats the name, draws and input texts of recurrence_orbits::about; changing one leaves the
// other as it was.
const display::About about = {
    "recurrence_orbits",
    "three orbit pictures of a two-dimensional recurrence in two world windows, with a tone after the first.",
    "a key after each of the first two pictures (\"druk op een toets\"); keys are not read while a picture is drawn; "
    "it ends by itself after the third picture (\"einde programma\").",
};
}  // namespace

int main(int argc, char** argv) { return display::run_program(argc, argv, about, recurrence_orbits::run); }
