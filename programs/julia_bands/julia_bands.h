// One of six preset Julia sets of z -> z^2 + c, chosen by a typed number,
// in colour bands by the step at which the orbit escapes or comes to rest.
#pragma once

#include "display/about.h"

namespace julia_bands {
void run();
extern const display::About about;
}  // namespace julia_bands
