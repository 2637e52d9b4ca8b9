// A program whose own header brings in the system.
#include "own_header.h"

#include "display/console.h"

int process() { return static_cast<int>(getpid()); }
