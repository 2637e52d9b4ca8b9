#include "display/arithmetic.h"

#include <cfenv>
#include <cmath>

#include "display/private/state.h"

namespace display {
namespace detail {

void fault(const std::string& message) {
  std::feclearexcept(FE_ALL_EXCEPT);
  throw RunTimeError{message};
}

}  // namespace detail

void check_faults() {
  const int raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  if (raised == 0) return;
  // An overflow usually goes on to an invalid operation (infinity minus
  // infinity): the overflow is the fault to name.
  if (raised & FE_DIVBYZERO) detail::fault("division by zero");
  if (raised & FE_OVERFLOW) detail::fault("overflow");
  detail::fault("invalid operation");
}

std::int16_t to_int16(ext value) {
  detail::check_faults_fast();
  int result = 0;
  if (!detail::nearest_int16(value, result)) {
    if (std::isnan(value)) detail::fault("invalid operation");
    detail::fault("overflow (16-bit integer)");
  }
  return static_cast<std::int16_t>(result);
}

ext floor_of(ext value) { return std::floor(value); }

ext mod_of(ext a, ext b) {
  if (b == 0) detail::fault("division by zero");
  return a - b * std::trunc(a / b);
}

ext ln(ext x) { return std::log(x); }
ext exp(ext x) { return std::exp(x); }
ext sin(ext x) { return std::sin(x); }
ext cos(ext x) { return std::cos(x); }
ext atan(ext x) { return std::atan(x); }
ext sqrt(ext x) { return std::sqrt(x); }
ext abs(ext x) { return std::fabs(x); }

}  // namespace display
