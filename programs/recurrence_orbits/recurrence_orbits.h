// Three pictures of orbits of the recurrence x' = y + F(x), y' = F(x') - x,
// F(x) = mu·x + 2(1 - mu)·x² / (1 + x²), each orbit started on the x axis
// and drawn as single white pixels.
#pragma once

#include "display/about.h"

#include "display/screen.h"

namespace recurrence_orbits {

// Follows one orbit from (x, 0) for K thousand steps and hands each point
// before a step to plot(x, y): the start point is the first, and the point
// the last step reaches is worked out but not handed on. Every quantity is
// a single, the counters included.
template <typename Plot>
void follow_orbit(float mu, float x, float K, Plot plot) {
  using display::ext;
  float y = 0;
  float c = display::to_float(2 - ext{mu} * 2);
  const float L = display::to_float(ext{K} * 1000);
  float w = display::to_float((ext{x} * mu) + (((ext{x} * c) * x) / ((ext{x} * x) + 1)));
  for (float n = 0; n <= L; n += 1) {
    plot(x, y);
    const float x_old = x;
    x = display::to_float(ext{w} + y);
    const float t = display::to_float(ext{x} * x);
    w = display::to_float((ext{x} * mu) + ((ext{t} * c) / (ext{t} + 1)));
    y = display::to_float(ext{w} - x_old);
    display::keep_in_memory(w);
    display::keep_in_memory(c);
    display::keep_in_memory(mu);
  }
}

void run();
extern const display::About about;

}  // namespace recurrence_orbits
