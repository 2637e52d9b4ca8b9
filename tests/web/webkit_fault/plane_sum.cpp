// WebKitGTK's WebAssembly now and then computes this wrongly: a checksum of
// the colours of rational_map_plane's quarter plane, computed with the
// software extended type alone (no screen, no host, no threads, no time,
// no Asyncify). Every call gives the same number in node, Chromium and
// Firefox; in WebKitGTK one load in some hundreds gives another (run.js
// shows it; docs/web.md has the numbers).
#include <cstdint>

#include <emscripten.h>

#include "display/numbers/ext.h"

namespace {

using display::ext;

// The colour number of c = cx + i cy (as rational_map_plane has it, with the
// step count an integer).
int colour_number(double cx, double cy) {
  double zr = 1;
  double zi = 0;
  for (int n = 1; n <= 100; ++n) {
    const double s = display::to_double((ext{zr} * zr) + (ext{zi} * zi));
    const double d = display::to_double((ext{s} * s) + 1E-8f);
    if (s > 64) return n % 14 + 1;
    const double ar = display::to_double((ext{zr} * zr) - (ext{zi} * zi));
    const double ai = display::to_double((ext{zr} * 2) * zi);
    const double ur = display::to_double(ext{ar} / d);
    const double ui = display::to_double((-ext{ai}) / d);
    const double pr = display::to_double(ext{ur} + ar);
    const double pi = display::to_double(ext{ui} + ai);
    zr = display::to_double((ext{pr} * cx) - (ext{pi} * cy));
    zi = display::to_double((ext{pi} * cx) + (ext{pr} * cy));
  }
  return 9;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t plane_sum() {
  const double side = static_cast<double>(0.8f);
  std::uint32_t sum = 0;
  for (int i = 0; i <= 200; ++i) {
    const double cx = display::to_double((ext{side} * i) / 200);
    for (int j = 0; j <= 200; ++j) {
      const double cy = display::to_double((ext{side} * j) / 200);
      sum = sum * 31 + static_cast<std::uint32_t>(colour_number(cx, cy));
    }
  }
  return sum;
}
