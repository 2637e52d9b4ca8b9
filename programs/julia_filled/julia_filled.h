// One of eight preset filled Julia sets of z -> z^2 + c, chosen by a typed
// number, in one colour on black.
#pragma once

#include "display/about.h"

namespace julia_filled {
void run();
extern const display::About about;
}  // namespace julia_filled
