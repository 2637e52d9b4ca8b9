// ln, exp, sin, cos and atan of 80-bit extended values, correctly rounded
// (to nearest, ties to even) to the extended format: 64-bit significand,
// the x87's exponent range and denormals.
//
// The functions work on the bit pattern alone, with integer arithmetic, so
// they give the same bits on every machine and with either implementation of
// the extended type. Each result is computed to about 120 bits and rounded
// once; when that is too close to call (about one argument in 2^40), it is
// computed again to about 250 bits. ln, exp and atan first compute it to 83
// to 96 bits, which decides all but a few arguments in a million or fewer.
#pragma once

#include "display/numbers/bits.h"
#include "display/numbers/ext.h"

namespace display::numbers {

// The floating-point exceptions an evaluation raised: bits as in the x87
// status word.
inline constexpr unsigned flag_invalid = x87_flags::invalid;
inline constexpr unsigned flag_divide_by_zero = x87_flags::divide_by_zero;
inline constexpr unsigned flag_overflow = x87_flags::overflow;
inline constexpr unsigned flag_underflow = x87_flags::underflow;
inline constexpr unsigned flag_inexact = x87_flags::inexact;

struct Rounded {
  Bits80 value;
  unsigned flags = 0;
  bool operator==(const Rounded&) const = default;
};

struct RoundedPair {
  Rounded sin;
  Rounded cos;
};

// ln(+-0) = -inf (division by zero); ln(x < 0) and ln(-inf) = NaN (invalid).
Rounded ln(Bits80 x);
// exp overflows to +inf (overflow) and underflows through the denormals to 0.
Rounded exp(Bits80 x);
// sin(+-inf) and cos(+-inf) = NaN (invalid).
Rounded sin(Bits80 x);
Rounded cos(Bits80 x);
// The sine and the cosine from one argument reduction: the same bits as the
// two separate calls.
RoundedPair sincos(Bits80 x);
Rounded atan(Bits80 x);

// The same on extended values, as the display's own functions give them:
// the same bits, with the result's faults raised (inexact is not). A
// Rounded would come back through memory, and the call read it back before
// making the value.
ext ln(ext x);
ext exp(ext x);
ext sin(ext x);
ext cos(ext x);
ext atan(ext x);

}  // namespace display::numbers
