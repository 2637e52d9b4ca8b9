#include "display/screen.h"
#include "programs/attractor_slides/attractor_slides.h"

int main(int argc, char** argv) { return display::run_program(argc, argv, "attractor_slides", attractor_slides::run); }
