// The Mandelbrot set in single precision, in eight-colour bands by escape
// count; the upper half is iterated and mirrored below the real axis.
#pragma once

namespace mandelbrot_bands {
void run();
}
