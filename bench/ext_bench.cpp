// The explorer's exact Mandelbrot step, z -> z^2 + c with every product and
// sum in the extended type and zx, zy and |z|^2 stored as doubles, in the
// hardware x87 type and in the software type: steps a second on one core.
// The points are a row of the deep view (-0.7436438870 + 0.1318259042i,
// half-width 2e-11), up to 5000 steps each.
//
// explorer_step is the loop as the explorer's lanes run it, one point at a
// time: zx and zy taken into the extended type once a step, their squares
// serving both the escape test and the next step. plain_step is the loop as
// it is first written, with the squares made twice.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>

#include "display/numbers/soft_extended.h"

namespace {

// The steps taken from c = cx + i cy until |z|^2 > 128 or `limit` steps.
template <typename Ext>
int plain_steps(double cx, double cy, int limit) {
  double zx = cx, zy = cy;
  int k = 1;
  for (; k <= limit; ++k) {
    const double zt = zx;
    zx = static_cast<double>((static_cast<Ext>(zx) * zx - static_cast<Ext>(zy) * zy) + cx);
    zy = static_cast<double>((static_cast<Ext>(zt) * 2) * zy + cy);
    const double r = static_cast<double>(static_cast<Ext>(zx) * zx + static_cast<Ext>(zy) * zy);
    if (r > 128) break;
  }
  return k;
}

// The same count, z after step k held in zx, zy while it is tested.
template <typename Ext>
int explorer_steps(double cx, double cy, int limit) {
  double zx = static_cast<double>((static_cast<Ext>(cx) * cx - static_cast<Ext>(cy) * cy) + cx);
  double zy = static_cast<double>((static_cast<Ext>(cx) * 2) * cy + cy);
  for (int k = 1;; ++k) {
    const Ext x = zx, y = zy;
    const Ext sx = x * x, sy = y * y;
    const bool escaped = static_cast<double>(sx + sy) > 128;
    if (escaped || k == limit) return escaped ? k : limit + 1;
    zx = static_cast<double>((sx - sy) + cx);
    zy = static_cast<double>((x * 2) * y + cy);
  }
}

template <typename Ext, int (*Steps)(double, double, int)>
void mandelbrot_steps(benchmark::State& state) {
  constexpr double XC = -0.7436438870, YC = 0.1318259042, D = 2e-11;
  long long steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) {
      const double cx = static_cast<double>(static_cast<Ext>(D) * (i * 8 - 256) / 256 + XC);
      const int k = Steps(cx, YC, 5000);
      steps += k;
      benchmark::DoNotOptimize(k);
    }
  }
  state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
void explorer_step_x87(benchmark::State& state) { mandelbrot_steps<long double, explorer_steps<long double>>(state); }
void plain_step_x87(benchmark::State& state) { mandelbrot_steps<long double, plain_steps<long double>>(state); }
BENCHMARK(explorer_step_x87)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_step_x87)->Unit(benchmark::kMillisecond);
#endif
void explorer_step_software(benchmark::State& state) {
  mandelbrot_steps<display::SoftExtended, explorer_steps<display::SoftExtended>>(state);
}
void plain_step_software(benchmark::State& state) {
  mandelbrot_steps<display::SoftExtended, plain_steps<display::SoftExtended>>(state);
}
BENCHMARK(explorer_step_software)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_step_software)->Unit(benchmark::kMillisecond);

}  // namespace
