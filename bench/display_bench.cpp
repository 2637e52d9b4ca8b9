// The cost of the display services a picture calls per point, headless.
#include <benchmark/benchmark.h>

#include "display/console.h"
#include "display/host/session.h"

namespace {

benchmark::State* current = nullptr;

// Runs the benchmark loop inside a headless session; the script holds one
// key gated far away, so the poll never ends the program.
void in_session(benchmark::State& state, display::Program loop) {
  current = &state;
  display::run_session({"--headless", "--keys", "@4000000000 x"}, loop, "bench");
}

void BM_plot_point(benchmark::State& state) {
  in_session(state, [] {
    display::set_graphics_mode();
    int i = 0;
    for (auto _ : *current) {
      display::plot_point(i & 511, (i >> 9) & 255, i & 15);
      ++i;
    }
  });
}
BENCHMARK(BM_plot_point);

void BM_plot_point_world_window(benchmark::State& state) {
  in_session(state, [] {
    display::set_graphics_mode();
    display::set_world_window(-40, -30, 40, 30);
    display::ext x = -39;
    const display::ext step = static_cast<display::ext>(1) / 100;
    for (auto _ : *current) {
      display::plot_point(x, 0.5, 14);
      x = x > 39 ? -39 : x + step;
    }
  });
}
BENCHMARK(BM_plot_point_world_window);

void BM_read_point(benchmark::State& state) {
  in_session(state, [] {
    display::set_graphics_mode();
    int i = 0;
    for (auto _ : *current) {
      benchmark::DoNotOptimize(display::read_point(i & 511, (i >> 9) & 255));
      ++i;
    }
  });
}
BENCHMARK(BM_read_point);

void BM_poll_key(benchmark::State& state) {
  in_session(state, [] {
    for (auto _ : *current) benchmark::DoNotOptimize(display::poll_key());
  });
}
BENCHMARK(BM_poll_key);

void BM_to_int16(benchmark::State& state) {
  display::ext v = 0.25;
  for (auto _ : state) {
    benchmark::DoNotOptimize(display::to_int16(v));
    v += 1;
    if (v > 30000) v = 0.25;
  }
}
BENCHMARK(BM_to_int16);

}  // namespace
