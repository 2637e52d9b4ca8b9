// The fast path of ln, exp and atan on its own, for the tests: whether it takes
// an argument, whether its rounding test decides it, and how near the
// decision was. The functions themselves return its value when it decides
// and compute the argument again more precisely when it does not.
#pragma once

#include <cstdint>

#include "display/numbers/transcendental.h"

namespace display::numbers::fast_path {

struct Probe {
  bool applies = false;  // a finite argument with a normal result
  bool decided = false;  // the rounding test passed: the function returns `value`
  Rounded value;         // the fast approximation, rounded to nearest
  // The approximation's distance from the nearest midpoint between two
  // extended numbers, over the error bound: decided when above 1.
  double distance_over_bound = 0;
  // The approximation before rounding, |f(x)| ~ (high 2^64 + low) 2^scale,
  // and its error bound in units of 2^scale.
  std::uint64_t approximation_high = 0, approximation_low = 0;
  int scale = 0;
  std::uint64_t bound = 0;
};

Probe ln(Bits80 x);
Probe exp(Bits80 x);
Probe atan(Bits80 x);

}  // namespace display::numbers::fast_path
