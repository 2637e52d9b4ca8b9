// The explorer's complete rendering, headless, with its points coloured in
// lanes against one point at a time, each on one core (no worker thread: the
// program's own thread colours the points) and on all cores (one worker for
// each processor of the affinity mask, as the program runs). The bare loops
// over the same 305,760 points, with nothing drawn, show what the blocks,
// the pixels and the key poll after each cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "display/host/session.h"
#include "display/workers.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"
#include "programs/mandelbrot_explorer/point_colour.h"

namespace {

using mandelbrot_explorer::Kernel;

constexpr double points_per_rendering = 305760;

struct ViewData {
  double XC, YC, D;
  std::int16_t MAX;
  double steps;  // the loop's steps over all points of the six passes
};

// Three empty answers: -0.75 + 0i, D = 1.6 as a single, MAX 50.
const ViewData default_view = {-0.75, 0, static_cast<double>(1.6f), 50, 1658971};
// On the boundary, D = 1e-10: the dialogue gives MAX = floor(50 ln 2e10) =
// 1185. The steps were counted once with a counting copy of the loop.
const ViewData deep_view = {-0.743643887037151, 0.13182590420533, 1e-10, 1185, 343067764};

// F10 comes at the wait after the complete picture.
const std::string default_keys = "Enter Enter Enter Enter @305762 F10";
const std::string deep_keys =
    "\"-0.743643887037151\" Enter \"0.13182590420533\" Enter \"1e-10\" Enter Enter @305762 F10";

int all_cores() { return mandelbrot_explorer::default_workers(display::usable_cores()); }

display::Program on_one_core(Kernel kernel) {
  return [kernel] { mandelbrot_explorer::run_with_workers(0, kernel); };
}
display::Program on_all_cores(Kernel kernel) {
  return [kernel] { mandelbrot_explorer::run_with_workers(all_cores(), kernel); };
}
display::Program with_one_worker() {
  return [] { mandelbrot_explorer::run_with_workers(1); };
}

void count_rates(benchmark::State& state, const ViewData& view, int cores) {
  state.counters["points_per_second"] =
      benchmark::Counter(points_per_rendering, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["Msteps_per_second_per_core"] =
      benchmark::Counter(view.steps / 1e6 / cores, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["cores"] = cores;
}

void whole_rendering(benchmark::State& state, const std::string& keys, const ViewData& view, display::Program program,
                     int cores) {
  for (auto _ : state) {
    const display::Outcome outcome = display::run_session({"--headless", "--keys", keys}, program, "bench");
    if (outcome.status != 0 || !outcome.text_mode) state.SkipWithError("the run did not end by F10");
    benchmark::DoNotOptimize(outcome.pixels.data());
  }
  count_rates(state, view, cores);
}

void one_core(benchmark::State& state, const std::string& keys, const ViewData& view, const display::Program& program) {
  whole_rendering(state, keys, view, program, 1);
}
void every_core(benchmark::State& state, const std::string& keys, const ViewData& view,
                const display::Program& program) {
  whole_rendering(state, keys, view, program, std::max(all_cores(), 1));
}

mandelbrot_explorer::View view_of(const ViewData& v) {
  return {v.XC, v.YC, v.D, static_cast<double>(static_cast<display::ext>(v.D) * 7 / 8), v.MAX};
}

// The six passes' points in their order, coloured one by one, nothing drawn.
void bare_single_point(benchmark::State& state, const ViewData& data) {
  const mandelbrot_explorer::View v = view_of(data);
  for (auto _ : state) {
    long sum = 0;
    for (int p = 0; p <= 5; ++p) {
      const int s = 32 >> p, columns = 16 << p, rows = 14 << p;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) sum += mandelbrot_explorer::point_colour(v, s * c + 128.0, s * r + 32.0);
    }
    benchmark::DoNotOptimize(sum);
  }
  count_rates(state, data, 1);
}

class Summing {
 public:
  bool take(int, int colour) {
    sum += colour;
    return true;
  }
  long sum = 0;
};

// The same points in lanes, a row at a time, as the farm takes them.
void bare_lanes(benchmark::State& state, const ViewData& data) {
  const mandelbrot_explorer::View v = view_of(data);
  for (auto _ : state) {
    Summing sink;
    for (int p = 0; p <= 5; ++p) {
      const mandelbrot_explorer::Grid grid{static_cast<std::int16_t>(32 >> p), static_cast<std::int16_t>(16 << p),
                                           static_cast<std::int16_t>(14 << p)};
      for (int first = 0; first < grid.points(); first += grid.columns)
        mandelbrot_explorer::colour_in_lanes(v, grid, first, first + grid.columns, sink);
    }
    benchmark::DoNotOptimize(sink.sum);
  }
  count_rates(state, data, 1);
}

}  // namespace

BENCHMARK_CAPTURE(one_core, default_view / single_point, default_keys, default_view, on_one_core(Kernel::single_point))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(one_core, default_view / lanes, default_keys, default_view, on_one_core(Kernel::lanes))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(whole_rendering, default_view / lanes / one_worker, default_keys, default_view, with_one_worker(), 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(every_core, default_view / lanes, default_keys, default_view, on_all_cores(Kernel::lanes))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bare_single_point, default_view, default_view)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bare_lanes, default_view, default_view)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(one_core, deep_view / single_point, deep_keys, deep_view, on_one_core(Kernel::single_point))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(one_core, deep_view / lanes, deep_keys, deep_view, on_one_core(Kernel::lanes))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(every_core, deep_view / single_point, deep_keys, deep_view, on_all_cores(Kernel::single_point))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(every_core, deep_view / lanes, deep_keys, deep_view, on_all_cores(Kernel::lanes))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bare_single_point, deep_view, deep_view)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bare_lanes, deep_view, deep_view)->Unit(benchmark::kMillisecond);
