#include "display/arithmetic.h"

#include <cfenv>
#include <cmath>
#include <cstring>

#include "display/core/run.h"
#include "display/numbers/transcendental.h"
#include "private/state.h"

namespace display {
namespace detail {

// The flags are sticky, so they are cleared before the throw; otherwise the next check would
// report this fault again.
void fault(const std::string& message) {
  faults::clear();
  throw RunTimeError{message};
}

void fault(const char* message) { fault(std::string(message)); }

}  // namespace detail

namespace {

void report(faults::Flags raised) {
  if (raised == 0) return;
  // An overflow usually goes on to an invalid operation (infinity minus
  // infinity): the overflow is the fault to name.
  if (raised & faults::divide_by_zero) detail::fault("division by zero");
  if (raised & faults::overflow) detail::fault("overflow");
  detail::fault("invalid operation");
}

}  // namespace

void check_faults() {
  detail::check_end();
  report(faults::raised());
}

void core::check_all_faults() {
  detail::check_end();
  report(faults::raised_anywhere());
}

namespace {

// Inlined into the call of each kind of argument: an extended one handed on
// through the stack stalls its load.
[[gnu::always_inline]] inline std::int16_t int16_of(ext value) {
  detail::check_faults_fast();
  int result = 0;
  if (!detail::nearest_int16(value, result)) {
    if (value != value) detail::fault("invalid operation");  // NaN
    detail::fault("overflow (16-bit integer)");
  }
  return static_cast<std::int16_t>(result);
}

}  // namespace

std::int16_t to_int16(ext value) { return int16_of(value); }
std::int16_t detail::to_int16_of(float value) { return int16_of(ext{value}); }
std::int16_t detail::to_int16_of(double value) { return int16_of(ext{value}); }

ext mod_of(ext a, ext b) {
  if (b == 0) detail::fault("division by zero");
  return a - b * trunc_of(a / b);
}

ext detail::mod_of_doubles(double a, double b) {
  if (b == 0) detail::fault("division by zero");
  const ext wide_a{a}, wide_b{b};
  return wide_a - wide_b * trunc_of(wide_a / wide_b);
}

#if DISPLAY_SOFTWARE_EXT

ext floor_of(ext value) { return soft::integral(value, soft::Rounding::down); }
ext trunc_of(ext value) { return soft::integral(value, soft::Rounding::toward_zero); }
ext nearest_of(ext value) { return soft::integral(value, soft::Rounding::nearest); }
ext ldexp(ext x, int n) { return soft::scale(x, n); }
ext sqrt(ext x) { return soft::sqrt_of(x); }
ext abs(ext x) { return x.negative() ? -x : x; }

#else

// Below 2^63 in magnitude, adding 2^63 and taking it away again rounds a
// value to the nearest integer, ties to even: the sum lies in [2^63, 2^64],
// where the extended format's unit in the last place is 1, and both
// operations are otherwise exact. The C library's functions change the
// x87's rounding mode and back for each call, several times as long; the
// pictures that round every point need the plain form. The rest (NaN,
// infinities, integers of 2^63 and up) goes to the library. The sign is
// the value's, so that -0 and values in (-1, 0) that round to zero keep it.
namespace {
constexpr ext two_to_63 = 0x1p63L;
ext nearest_magnitude(ext magnitude) { return (magnitude + two_to_63) - two_to_63; }
}  // namespace

ext floor_of(ext value) {
  const ext a = std::fabs(value);
  if (!(a < two_to_63)) return std::floor(value);
  ext r = nearest_magnitude(a);
  if (std::signbit(value)) return -(r < a ? r + 1 : r);
  return r > a ? r - 1 : r;
}
ext trunc_of(ext value) {
  const ext a = std::fabs(value);
  if (!(a < two_to_63)) return std::trunc(value);
  ext r = nearest_magnitude(a);
  if (r > a) r -= 1;
  return std::signbit(value) ? -r : r;
}
ext nearest_of(ext value) {
  const ext a = std::fabs(value);
  if (!(a < two_to_63)) return std::nearbyint(value);
  const ext r = nearest_magnitude(a);
  return std::signbit(value) ? -r : r;
}
ext ldexp(ext x, int n) { return std::ldexp(x, n); }

#endif

namespace {

// Inexact is not raised: no check looks at it, and raising it would cost an
// operation on nearly every call.
ext result(const numbers::Rounded& r) {
  if (r.flags & faults::all) faults::raise(r.flags);
  return ext_from_bits(r.value);
}

}  // namespace

// ln, exp, sin, cos and atan on extended values are the numbers' own: there
// the value that decides becomes the extended type without a Rounded in
// memory.
ext ln(ext x) { return numbers::ln(x); }
ext exp(ext x) { return numbers::exp(x); }
ext sin(ext x) { return numbers::sin(x); }
ext cos(ext x) { return numbers::cos(x); }
ext atan(ext x) { return numbers::atan(x); }

SinCos sincos(ext x) {
  const numbers::RoundedPair both = numbers::sincos(bits_of(x));
  return {result(both.sin), result(both.cos)};
}

}  // namespace display
