/*
 * Supplies the extended type's rounding, remainder and elementary functions, and turns arithmetic
 * faults into exceptions. Faulty arithmetic only raises a flag; nothing stops until check_faults
 * or to_int16 looks at the flags and throws through detail::fault. One of two sets of definitions
 * is compiled: thin calls to the C library, or the software type's own routines, with logarithm,
 * exponential and trigonometry borrowed from the library.
 */
#include "display/arithmetic.h"

#include <cfenv>
#include <cmath>
#include <cstring>

#include "display/private/state.h"

namespace display {
namespace detail {

// Always throws, so callers need no return after it. The flags are cleared first, or the next
// check would report the same fault again.
void fault(const std::string& message) {
  faults::clear();
  throw RunTimeError{message};
}

}  // namespace detail

void check_faults() {
  const faults::Flags raised = faults::raised();
  if (raised == 0) return;
  // An overflow usually goes on to an invalid operation (infinity minus
  // infinity): the overflow is the fault to name.
  if (raised & faults::divide_by_zero) detail::fault("division by zero");
  if (raised & faults::overflow) detail::fault("overflow");
  detail::fault("invalid operation");
}

// Looks at pending flags first, so that an earlier fault is reported under its own name and not as
// a failed conversion.
std::int16_t to_int16(ext value) {
  detail::check_faults_fast();
  int result = 0;
  if (!detail::nearest_int16(value, result)) {
    if (value != value) detail::fault("invalid operation");  // NaN
    detail::fault("overflow (16-bit integer)");
  }
  return static_cast<std::int16_t>(result);
}

// The quotient is cut toward zero, so the result takes the sign of a: for -7 and 3, trunc(-2.33)
// is -2 and -7 + 6 gives -1.
ext mod_of(ext a, ext b) {
  if (b == 0) detail::fault("division by zero");
  return a - b * trunc_of(a / b);
}

#if DISPLAY_SOFTWARE_EXT

namespace {

#if LDBL_MANT_DIG == 64
// Through the x87's own functions (the same bits as the hardware build),
// with their faults raised on the software type's flags.
ext through_x87(long double (*f)(long double), ext x) {
  // Cleared before the call so that the flags read after it belong to f alone.
  std::feclearexcept(FE_ALL_EXCEPT);
  // Only ten bytes carry the value, 8 of significand and 2 of sign and exponent; the rest of the
  // long double is padding.
  const long double r = f([&] {
    const Bits80 b = bits_of(x);
    long double v = 0;
    std::memcpy(&v, &b.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &b.sign_exponent, 2);
    return v;
  }());
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  std::feclearexcept(FE_ALL_EXCEPT);
  if (raised & FE_INVALID) faults::raise(faults::invalid);
  if (raised & FE_DIVBYZERO) faults::raise(faults::divide_by_zero);
  if (raised & FE_OVERFLOW) faults::raise(faults::overflow);
  long double copy = r;
  Bits80 b;
  std::memcpy(&b.significand, &copy, 8);
  std::memcpy(&b.sign_exponent, reinterpret_cast<const char*>(&copy) + 8, 2);
  return ext_from_bits(b);
}
#endif

}  // namespace

// These differ below zero: -2.5 goes down to -3 but toward zero to -2.
ext floor_of(ext value) { return soft::integral(value, soft::Rounding::down); }
ext trunc_of(ext value) { return soft::integral(value, soft::Rounding::toward_zero); }
ext nearest_of(ext value) { return soft::integral(value, soft::Rounding::nearest); }
ext ldexp(ext x, int n) { return soft::scale(x, n); }
ext sqrt(ext x) { return soft::sqrt_of(x); }
// Tests the sign bit, not x < 0, so a negative zero is negated too.
ext abs(ext x) { return x.sign_exponent & 0x8000 ? -x : x; }

#if LDBL_MANT_DIG == 64
ext ln(ext x) {
  return through_x87([](long double v) { return std::log(v); }, x);
}
ext exp(ext x) {
  return through_x87([](long double v) { return std::exp(v); }, x);
}
ext sin(ext x) {
  return through_x87([](long double v) { return std::sin(v); }, x);
}
ext cos(ext x) {
  return through_x87([](long double v) { return std::cos(v); }, x);
}
ext atan(ext x) {
  return through_x87([](long double v) { return std::atan(v); }, x);
}
#else
// No extended functions on this machine's library: double precision.
ext ln(ext x) { return std::log(to_double(x)); }
ext exp(ext x) { return std::exp(to_double(x)); }
ext sin(ext x) { return std::sin(to_double(x)); }
ext cos(ext x) { return std::cos(to_double(x)); }
ext atan(ext x) { return std::atan(to_double(x)); }
#endif

#else

ext floor_of(ext value) { return std::floor(value); }
ext trunc_of(ext value) { return std::trunc(value); }
ext nearest_of(ext value) { return std::nearbyint(value); }
ext ldexp(ext x, int n) { return std::ldexp(x, n); }
// Without std:: the calls to exp, sin, cos, atan and sqrt below would find these functions
// themselves and recurse.
ext ln(ext x) { return std::log(x); }
ext exp(ext x) { return std::exp(x); }
ext sin(ext x) { return std::sin(x); }
ext cos(ext x) { return std::cos(x); }
ext atan(ext x) { return std::atan(x); }
ext sqrt(ext x) { return std::sqrt(x); }
ext abs(ext x) { return std::fabs(x); }

#endif

}  // namespace display
