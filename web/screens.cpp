// The twelve programs in one WebAssembly module for the page: the page runs
// one at a time by name, with the platform options a command line would
// give, and reads back what happened.
#include <emscripten.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "display/host/page.h"
#include "display/host/session.h"
#include "programs/attractor_slides/attractor_slides.h"
#include "programs/julia_bands/julia_bands.h"
#include "programs/julia_filled/julia_filled.h"
#include "programs/life_grid/life_grid.h"
#include "programs/mandelbrot_bands/mandelbrot_bands.h"
#include "programs/mandelbrot_centred/mandelbrot_centred.h"
#include "programs/mandelbrot_edge/mandelbrot_edge.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"
#include "programs/mandelbrot_silhouette/mandelbrot_silhouette.h"
#include "programs/rational_map_plane/rational_map_plane.h"
#include "programs/recurrence_orbits/recurrence_orbits.h"
#include "programs/sine_map_plane/sine_map_plane.h"

namespace {

struct Entry {
  const char* name;
  void (*run)();
};

constexpr Entry programs[] = {
    {"attractor_slides", attractor_slides::run},
    {"julia_bands", julia_bands::run},
    {"julia_filled", julia_filled::run},
    {"life_grid", life_grid::run},
    {"mandelbrot_bands", mandelbrot_bands::run},
    {"mandelbrot_centred", mandelbrot_centred::run},
    {"mandelbrot_edge", mandelbrot_edge::run},
    {"mandelbrot_explorer", mandelbrot_explorer::run},
    {"mandelbrot_silhouette", mandelbrot_silhouette::run},
    {"rational_map_plane", rational_map_plane::run},
    {"recurrence_orbits", recurrence_orbits::run},
    {"sine_map_plane", sine_map_plane::run},
};

display::Outcome last;

}  // namespace

extern "C" {

// Runs the program `name` with the key script `keys` (none: nullptr) and
// returns its exit status. flags: 1, the keyboard takes over when the
// script has run out (otherwise the program ends there, as headless); 2,
// record the keys typed.
EMSCRIPTEN_KEEPALIVE int screens_run(const char* name, const char* keys, int flags) {
  std::vector<std::string> args;
  if (keys) args.insert(args.end(), {"--keys", keys});
  if (flags & 2) args.insert(args.end(), {"--record-keys", "/recorded.keys"});
  display::page::set_keyboard_after_script(flags & 1);
  for (const Entry& entry : programs) {
    if (std::string_view(entry.name) != name) continue;
    last = display::run_session(args, entry.run, entry.name);
    return last.status;
  }
  last = display::Outcome{};
  last.status = 2;
  last.error = std::string("no program named ") + name;
  return last.status;
}

// What the last run left: the graphics screen (colour numbers), the text
// dump and the message of its error, if any.
EMSCRIPTEN_KEEPALIVE const unsigned char* screens_pixels() { return last.pixels.data(); }
EMSCRIPTEN_KEEPALIVE const char* screens_text() { return last.text.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* screens_error() { return last.error.c_str(); }

// While a program runs.
EMSCRIPTEN_KEEPALIVE int screens_settled() { return display::page::settled() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double screens_polls() { return static_cast<double>(display::page::polls()); }
EMSCRIPTEN_KEEPALIVE const char* screens_recorded() {
  static std::string recorded;
  recorded = display::page::recorded();
  return recorded.c_str();
}
}

// Files in the page's memory (the key recording) readable as on a desktop:
// emscripten starts with every permission masked.
int main() {
  umask(022);
  return 0;
}
