// A magnified piece of the Mandelbrot boundary around -0.16 + 1.03i, drawn as
// yellow filaments by a distance estimate.
#pragma once

#include "display/about.h"

namespace mandelbrot_edge {
void run();
extern const display::About about;
}  // namespace mandelbrot_edge
