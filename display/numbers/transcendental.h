// ln, exp, sin, cos and atan of 80-bit extended values, correctly rounded
// (to nearest, ties to even) to the extended format: 64-bit significand,
// the x87's exponent range and denormals.
//
// The functions work on the bit pattern alone, with integer arithmetic, so
// they give the same bits on every machine and with either implementation of
// the extended type. Each result is computed to about 120 bits and rounded
// once; when that is too close to call (about one argument in 2^40), it is
// computed again to about 250 bits.
#pragma once

#include <cstdint>

namespace display::numbers {

// The x87's memory layout of an extended value: the significand with its
// explicit integer bit, then the sign and the 15-bit biased exponent.
struct Bits80 {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
  bool operator==(const Bits80&) const = default;
};

// The floating-point exceptions an evaluation raised, as a bit set.
enum Flag : unsigned {
  flag_invalid = 1,
  flag_divide_by_zero = 2,
  flag_overflow = 4,
  flag_underflow = 8,
  flag_inexact = 16,
};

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

}  // namespace display::numbers
