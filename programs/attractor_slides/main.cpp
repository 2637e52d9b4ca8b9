/*
 * Passes the command line, a descriptive text and the slide show's run function to the shared host
 * runner, whose result becomes the exit status.
 */
#include "display/host/run_program.h"
#include "programs/attractor_slides/attractor_slides.h"

namespace {
const display::About about = {
    "attractor_slides",
    "seven orbit pictures of a Gumowski-Mira recurrence, one after another, each pixel's colour stepping on with every "
    "visit.",
    "a key between pictures (\"druk op een toets voor vervolg\"); a key while a picture is drawn ends the program; it "
    "ends by itself after the seventh picture (\"einde programma\").",
};
}  // namespace

// The unqualified about is the constant above, not attractor_slides::about.
int main(int argc, char** argv) { return display::run_program(argc, argv, about, attractor_slides::run); }
