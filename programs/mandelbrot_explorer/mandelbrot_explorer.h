// The interactive Mandelbrot explorer: a centre and a half-width typed in,
// the set drawn by progressive refinement, and keys that change the
// iteration limit, show or hide the side panel and zoom by a movable frame.
#pragma once

namespace mandelbrot_explorer {

void run();
// The program with `workers` threads colouring the points of each pass ahead
// of the drawing, or none (0), when the program's own thread colours each
// point as it draws it. Every pixel, poll and fault is the same either way.
void run_with_workers(int workers);

}  // namespace mandelbrot_explorer
