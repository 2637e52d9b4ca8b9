// A program that reaches under the core for the arithmetic's fault flags.
#include "display/numbers/faults.h"
#include "display/screen.h"

unsigned flags() { return display::faults::raised(); }
