// ln, exp, sin, cos, atan and sincos of the display (correctly rounded, in
// integer arithmetic) per call, beside the C library's long double functions
// where the extended type is the hardware's; for ln, exp and atan the share
// of arguments their fast path decided.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "display/console.h"
#include "display/numbers/private/transcendental_fast.h"
#include "display/numbers/transcendental.h"

namespace {

using display::ext;

// The same 4096 arguments for every function over a range.
std::vector<ext> arguments(double low, double high) {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> d(low, high);
  std::vector<ext> v(4096);
  for (ext& x : v) x = ext(d(random));
  return v;
}

void per_call(benchmark::State& state, ext (*f)(ext), double low, double high) {
  const std::vector<ext> xs = arguments(low, high);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f(xs[i++ & 4095]));
}

// The same with the argument just computed, as a formula hands it on: the
// x87 stores it for the call (here a product by a 1 the compiler cannot
// see), where from the table the call's argument is copied in two words.
void per_call_computed(benchmark::State& state, ext (*f)(ext), double low, double high) {
  const std::vector<ext> xs = arguments(low, high);
  ext one = 1;
  benchmark::DoNotOptimize(one);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f(xs[i++ & 4095] * one));
}

// The library's functions on bit patterns, without the display's call
// around them: what the call adds is the difference.
void on_bits(benchmark::State& state, display::numbers::Rounded (*f)(display::Bits80), double low, double high) {
  std::vector<display::Bits80> xs;
  for (ext x : arguments(low, high)) xs.push_back(display::bits_of(x));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f(xs[i++ & 4095]));
}

// The same, with the share of the arguments whose fast path decided (the
// rest took the tries) as the counter `fast`.
void per_call_fast(benchmark::State& state, ext (*f)(ext), display::numbers::fast_path::Probe (*probe)(display::Bits80),
                   double low, double high) {
  per_call(state, f, low, high);
  double decided = 0;
  for (ext x : arguments(low, high)) decided += probe(display::bits_of(x)).decided;
  state.counters["fast"] = decided / 4096;
}

void sincos_per_call(benchmark::State& state, double low, double high) {
  const std::vector<ext> xs = arguments(low, high);
  std::size_t i = 0;
  for (auto _ : state) {
    const display::SinCos both = display::sincos(xs[i++ & 4095]);
    benchmark::DoNotOptimize(both.sin);
    benchmark::DoNotOptimize(both.cos);
  }
}

// The ranges sine_map_plane's orbits use (|y| <= 12 for exp), and others.
namespace fast_path = display::numbers::fast_path;
BENCHMARK_CAPTURE(per_call_fast, ln, display::ln, fast_path::ln, 0.001, 1000);
BENCHMARK_CAPTURE(per_call_fast, exp, display::exp, fast_path::exp, -12, 12);
BENCHMARK_CAPTURE(per_call, sin, display::sin, -20, 20);
BENCHMARK_CAPTURE(per_call, cos, display::cos, -20, 20);
BENCHMARK_CAPTURE(sincos_per_call, sincos, -20, 20);
BENCHMARK_CAPTURE(per_call, sin_large, display::sin, 1e4, 1e6);
BENCHMARK_CAPTURE(per_call_fast, atan, display::atan, fast_path::atan, -20, 20);
BENCHMARK_CAPTURE(per_call_computed, ln, display::ln, 0.001, 1000);
BENCHMARK_CAPTURE(per_call_computed, exp, display::exp, -12, 12);
BENCHMARK_CAPTURE(per_call_computed, sin, display::sin, -20, 20);
BENCHMARK_CAPTURE(per_call_computed, atan, display::atan, -20, 20);
namespace numbers = display::numbers;
BENCHMARK_CAPTURE(on_bits, ln, numbers::ln, 0.001, 1000);
BENCHMARK_CAPTURE(on_bits, exp, numbers::exp, -12, 12);
BENCHMARK_CAPTURE(on_bits, sin, numbers::sin, -20, 20);
BENCHMARK_CAPTURE(on_bits, atan, numbers::atan, -20, 20);

#if !DISPLAY_SOFTWARE_EXT
ext c_log(ext x) { return std::log(x); }
ext c_exp(ext x) { return std::exp(x); }
ext c_sin(ext x) { return std::sin(x); }
ext c_cos(ext x) { return std::cos(x); }
ext c_atan(ext x) { return std::atan(x); }

BENCHMARK_CAPTURE(per_call, logl, c_log, 0.001, 1000);
BENCHMARK_CAPTURE(per_call, expl, c_exp, -12, 12);
BENCHMARK_CAPTURE(per_call, sinl, c_sin, -20, 20);
BENCHMARK_CAPTURE(per_call, cosl, c_cos, -20, 20);
BENCHMARK_CAPTURE(per_call, sinl_large, c_sin, 1e4, 1e6);
BENCHMARK_CAPTURE(per_call, atanl, c_atan, -20, 20);
BENCHMARK_CAPTURE(per_call_computed, logl, c_log, 0.001, 1000);
BENCHMARK_CAPTURE(per_call_computed, expl, c_exp, -12, 12);
#endif

}  // namespace
