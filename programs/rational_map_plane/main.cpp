#include "programs/rational_map_plane/rational_map_plane.h"

#include "display/screen.h"

int main(int argc, char** argv) {
  return display::run_program(argc, argv, "rational_map_plane", rational_map_plane::run);
}
