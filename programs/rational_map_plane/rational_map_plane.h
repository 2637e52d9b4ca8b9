// The parameter plane of z -> c (z^2 + 1/z^2) started at z = 1, in
// fourteen-colour escape bands, drawn four-fold mirrored.
#pragma once

#include "display/about.h"

namespace rational_map_plane {
void run();
extern const display::About about;
}  // namespace rational_map_plane
