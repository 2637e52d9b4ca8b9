// The arithmetic rules: extended-precision functions, the real to 16-bit
// conversion, floor and mod on reals, and the run-time faults.
//
// Faults are detected through the sticky flags (display/numbers/faults.h): they stay
// masked, and every display service (and the end of a program) looks at the
// overflow, division-by-zero and invalid flags. A fault stops the
// program with "run-time error: ..." and exit status 1.
#pragma once

#include <concepts>
#include <cstdint>

#include "display/numbers/ext.h"

namespace display {

// Called by every display service; raises a pending fault.
void check_faults();

// Nearest integer, ties to even; outside -32768..32767 (or NaN) it is a
// run-time error.
std::int16_t to_int16(ext value);
// The same for a float or a double, handed over in a register (an extended
// argument goes through memory) and widened exactly inside.
namespace detail {
std::int16_t to_int16_of(float value);
std::int16_t to_int16_of(double value);
}  // namespace detail
template <typename T>
  requires std::same_as<T, float> || std::same_as<T, double>
inline std::int16_t to_int16(T value) {
  return detail::to_int16_of(value);
}
// Toward minus infinity, toward zero, to nearest (ties to even); the result
// stays real.
ext floor_of(ext value);
ext trunc_of(ext value);
ext nearest_of(ext value);
// x * 2^n.
ext ldexp(ext x, int n);
// a - b * trunc(a / b), with the sign of a; b = 0 is a division by zero.
ext mod_of(ext a, ext b);
// The same for floats, doubles and integers, handed over in registers as
// doubles (exactly) and widened to ext inside.
namespace detail {
ext mod_of_doubles(double a, double b);
}  // namespace detail
template <typename A, typename B>
  requires(std::same_as<A, float> || std::same_as<A, double> || std::same_as<A, int>) &&
          (std::same_as<B, float> || std::same_as<B, double> || std::same_as<B, int>)
inline ext mod_of(A a, B b) {
  return detail::mod_of_doubles(a, b);
}

// ln, exp, sin, cos and atan are correctly rounded (to nearest, ties to
// even): the same bits on every machine, with either extended type. Their
// faults are the x87's: ln(0) divides by zero; ln of a negative number and
// sin or cos of an infinity are invalid; exp overflows above about 11356.52.
ext ln(ext x);
ext exp(ext x);
ext sin(ext x);
ext cos(ext x);
ext atan(ext x);
// sin x and cos x from one argument reduction: the values of the two calls.
struct SinCos {
  ext sin;
  ext cos;
};
SinCos sincos(ext x);
#if DISPLAY_SOFTWARE_EXT
ext sqrt(ext x);
ext abs(ext x);
#else
// The x87's own, in line: a call would wait for its argument to be stored
// and for the root, where the program's next steps can go on beside it.
// (Volatile, so that it stays where the program computes it, before the
// next display call that looks at its fault.)
inline ext sqrt(ext x) {
  asm volatile("fsqrt" : "+t"(x));
  return x;
}
inline ext abs(ext x) { return __builtin_fabsl(x); }
#endif

}  // namespace display
