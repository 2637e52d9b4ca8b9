// The Mandelbrot set in single precision, in eight-colour bands by escape
// count; the upper half is iterated and mirrored below the real axis.
#pragma once

#include "display/about.h"

namespace mandelbrot_bands {
void run();
extern const display::About about;
}  // namespace mandelbrot_bands
