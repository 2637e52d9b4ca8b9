// The parameter plane of z -> pi sin(z) + c, coloured by how the orbit of
// the critical point pi/2 settles or escapes, drawn four-fold mirrored.
#pragma once

#include "display/about.h"

namespace sine_map_plane {
void run();
extern const display::About about;
}  // namespace sine_map_plane
