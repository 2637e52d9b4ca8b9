// The interactive Mandelbrot explorer: a centre and a half-width typed in,
// the set drawn by progressive refinement, and keys that change the
// iteration limit, show or hide the side panel and zoom by a movable frame.
#pragma once

#include "display/about.h"

#include <optional>
#include <string>

#include "programs/mandelbrot_explorer/point_farm.h"

namespace mandelbrot_explorer {

// With the number of workers from workers_from_environment, or the default.
void run();
extern const display::About about;
// The program with `workers` threads colouring the points of each pass ahead
// of the drawing, or none (0), when the program's own thread colours them.
// Every pixel, poll and fault is the same either way, and with either kernel.
void run_with_workers(int workers, Kernel kernel = Kernel::lanes);

// The environment variable that sets the number of workers, 0 to max_workers.
inline constexpr const char* workers_variable = "MANDELBROT_EXPLORER_WORKERS";
inline constexpr int max_workers = 256;
// One worker for each core, and none on a single core, where the program's
// own thread colours the points.
int default_workers(int cores);
// The number of workers the environment variable asks for, or without it the
// default for the usable cores; nullopt with a one-line reason for a value
// that is not a whole number from 0 to max_workers.
std::optional<int> workers_from_environment(std::string& error);

}  // namespace mandelbrot_explorer
