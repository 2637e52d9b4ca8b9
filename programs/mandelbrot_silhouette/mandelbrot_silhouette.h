// The whole Mandelbrot set in yellow on black, its filaments made visible by
// a distance estimate; the upper half is iterated and mirrored.
#pragma once

#include "display/about.h"

namespace mandelbrot_silhouette {
void run();
extern const display::About about;
}  // namespace mandelbrot_silhouette
