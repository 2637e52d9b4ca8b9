// Seven pictures, one after another, of single orbits of the recurrence
// x' = b·y + F(x), y' = F(x') - x with F(u) = a·u + c·u² / (1 + u²), where a
// pixel's colour steps on with every visit of the orbit.
#pragma once

#include "display/about.h"

#include <cstdint>

namespace attractor_slides {

// One picture's constants; the orbit starts at (x0, 0).
struct Picture {
  float a;
  float b;
  float scale;  // world units per orbit unit
  float x0;
};

// The orbit of one picture. Every quantity is a single; w carries F(x) from
// one step to the next, so F is evaluated once per step.
struct Orbit {
  explicit Orbit(const Picture& picture);
  void step();

  float a, b;
  float c;  // 2 - 2a
  float x, y;
  float w;  // F(x)
};

// The colour a drawn point gets from the colour p its pixel has now (p = -1
// off the screen): 0 -> 2 -> 10 -> 14 -> 15 -> 2 ...
std::int16_t next_colour(int p);

void run();
extern const display::About about;

}  // namespace attractor_slides
