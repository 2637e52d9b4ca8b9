// The explorer's exact Mandelbrot step, z -> z^2 + c with every product and
// sum in the extended type and zx, zy and |z|^2 stored as doubles, in the
// hardware x87 type and in the software type: steps a second on one core.
// The points are a row of the deep view (-0.7436438870 + 0.1318259042i,
// half-width 2e-11), up to 5000 steps each.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>

#include "display/numbers/soft_extended.h"

namespace {

// The steps taken from c = cx + i cy until |z|^2 > 128 or `limit` steps.
template <typename Ext>
int escape_steps(double cx, double cy, int limit) {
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

template <typename Ext>
void mandelbrot_steps(benchmark::State& state) {
  constexpr double XC = -0.7436438870, YC = 0.1318259042, D = 2e-11;
  long long steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) {
      const double cx = static_cast<double>(static_cast<Ext>(D) * (i * 8 - 256) / 256 + XC);
      const int k = escape_steps<Ext>(cx, YC, 5000);
      steps += k;
      benchmark::DoNotOptimize(k);
    }
  }
  state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
void x87_hardware(benchmark::State& state) { mandelbrot_steps<long double>(state); }
BENCHMARK(x87_hardware)->Unit(benchmark::kMillisecond);
#endif
void software_type(benchmark::State& state) { mandelbrot_steps<display::SoftExtended>(state); }
BENCHMARK(software_type)->Unit(benchmark::kMillisecond);

}  // namespace
