// The Mandelbrot set around a typed centre and half-width, in eight-colour
// bands by escape count.
#pragma once

#include "display/about.h"

namespace mandelbrot_centred {
void run();
extern const display::About about;
}  // namespace mandelbrot_centred
