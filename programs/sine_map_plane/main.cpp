#include "programs/sine_map_plane/sine_map_plane.h"

#include "display/screen.h"

int main(int argc, char** argv) { return display::run_program(argc, argv, "sine_map_plane", sine_map_plane::run); }
