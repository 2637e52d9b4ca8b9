// The parameter plane of z -> pi sin(z) + c, coloured by how the orbit of
// the critical point pi/2 settles or escapes, drawn four-fold mirrored.
#pragma once

namespace sine_map_plane {
void run();
}
