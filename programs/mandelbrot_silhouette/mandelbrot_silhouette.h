// The whole Mandelbrot set in yellow on black, its filaments made visible by
// a distance estimate; the upper half is iterated and mirrored.
#pragma once

namespace mandelbrot_silhouette {
void run();
}
