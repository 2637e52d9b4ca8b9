// The Mandelbrot set around a typed centre and half-width, in eight-colour
// bands by escape count.
#pragma once

namespace mandelbrot_centred {
void run();
}
