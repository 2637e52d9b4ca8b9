// The interactive Mandelbrot explorer: a centre and a half-width typed in,
// the set drawn by progressive refinement, and keys that change the
// iteration limit, show or hide the side panel and zoom by a movable frame.
#pragma once

#include <cstdint>

namespace mandelbrot_explorer {

void run();
// The program with `workers` threads colouring the points of each pass ahead
// of the drawing, or none (0), when the program's own thread colours each
// point as it draws it. Every pixel, poll and fault is the same either way.
void run_with_workers(int workers);

// The colour of the picture point at pixel (px, py) of the view centred on
// XC + YC i with half-width D, half-height H and iteration limit MAX. The
// program draws with it; the benchmark times it bare.
int point_colour(double XC, double YC, double D, double H, std::int16_t MAX, double px, double py);

}  // namespace mandelbrot_explorer
