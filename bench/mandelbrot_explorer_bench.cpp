// The explorer's complete rendering, headless, against a bare loop of its
// point colour over the same 305,760 points: the difference is what the
// blocks, the pixels and the key poll after each cost. The rendering runs
// with no worker thread (the program's own thread colours each point), with
// one worker, and with one worker for each core, as the program does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "display/private/session.h"
#include "programs/mandelbrot_explorer/mandelbrot_explorer.h"
#include "programs/mandelbrot_explorer/point_colour.h"

namespace {

constexpr double points_per_rendering = 305760;

using mandelbrot_explorer::View;

View view_at(double XC, double YC, double D, std::int16_t MAX) {
  return {XC, YC, D, static_cast<double>(static_cast<display::ext>(D) * 7 / 8), MAX};
}

// Three empty answers: -0.75 + 0i, D = 1.6 as a single, MAX 50.
const View default_view = view_at(-0.75, 0, static_cast<double>(1.6f), 50);
// On the boundary, D = 2e-11: the dialogue gives MAX = floor(50 x ln 1e11) =
// 1266; sixteen F3 take LF to 215 and MAX to 5000 (LF back to 195); F7
// without a frame then draws the view again from pass 0 at MAX 5000.
const View deep_view = view_at(-0.7436438870, 0.1318259042, 2e-11, 5000);

// F10 comes at the wait after the complete picture.
const std::string default_keys = "Enter Enter Enter Enter @305762 F10";
const std::string deep_keys =
    "\"-0.7436438870\" Enter \"0.1318259042\" Enter \"2e-11\" Enter Enter "
    "@2 F3 F3 F3 F3 F3 F3 F3 F3 F3 F3 F3 F3 F3 F3 F3 F3 F7 @305779 F10";

template <int workers>
void explorer_with_workers() {
  mandelbrot_explorer::run_with_workers(workers);
}

void whole_rendering(benchmark::State& state, const std::string& keys, const display::Program& program) {
  for (auto _ : state) {
    const display::Outcome outcome = display::run_session({"--headless", "--keys", keys}, program, "bench");
    if (outcome.status != 0 || !outcome.text_mode) state.SkipWithError("the run did not end by F10");
    benchmark::DoNotOptimize(outcome.pixels.data());
  }
  state.counters["points_per_second"] =
      benchmark::Counter(points_per_rendering, benchmark::Counter::kIsIterationInvariantRate);
}

// The six passes' points in their order, coloured and summed, nothing drawn.
void bare_kernel(benchmark::State& state, const View& view) {
  for (auto _ : state) {
    long sum = 0;
    for (int p = 0; p <= 5; ++p) {
      const int s = 32 >> p, columns = 16 << p, rows = 14 << p;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) sum += mandelbrot_explorer::point_colour(view, s * c + 128.0, s * r + 32.0);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points_per_second"] =
      benchmark::Counter(points_per_rendering, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK_CAPTURE(whole_rendering, default_view / no_thread, default_keys, explorer_with_workers<0>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(whole_rendering, default_view / one_worker, default_keys, explorer_with_workers<1>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(whole_rendering, default_view / all_cores, default_keys, mandelbrot_explorer::run)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bare_kernel, default_view, default_view)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_rendering, deep_view / no_thread, deep_keys, explorer_with_workers<0>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(whole_rendering, deep_view / one_worker, deep_keys, explorer_with_workers<1>)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(whole_rendering, deep_view / all_cores, deep_keys, mandelbrot_explorer::run)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bare_kernel, deep_view, deep_view)->Unit(benchmark::kMillisecond);
