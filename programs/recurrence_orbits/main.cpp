#include "display/screen.h"
#include "programs/recurrence_orbits/recurrence_orbits.h"

int main(int argc, char** argv) {
  return display::run_program(argc, argv, "recurrence_orbits", recurrence_orbits::run);
}
