// The extended type every formula is evaluated in: the x87's 80-bit format.
//
// On x86-64 it is the hardware `long double`. Elsewhere, and on x86-64 too
// when the build asks for it (EXT_SOFTWARE), it is SoftExtended, a software
// type with the same bits, rounding, NaNs and fault flags.
//
// Narrowing is explicit and named: to_float and to_double round to nearest
// even and raise overflow (and underflow) as the x87's stores do.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "display/numbers/bits.h"

#if defined(DISPLAY_EXT_SOFTWARE) || !defined(__x86_64__)
#define DISPLAY_SOFTWARE_EXT 1
#include "display/numbers/soft_extended.h"
#endif

namespace display {

#if DISPLAY_SOFTWARE_EXT

using ext = SoftExtended;
inline constexpr bool ext_in_software = true;

inline Bits80 bits_of(ext x) { return x.bits(); }
inline ext ext_from_bits(Bits80 b) { return SoftExtended::from_bits(b); }

#else

using ext = long double;
inline constexpr bool ext_in_software = false;
static_assert(LDBL_MANT_DIG == 64, "ext must be the 80-bit extended format");

inline Bits80 bits_of(ext x) {
  Bits80 b;
  std::memcpy(&b.significand, &x, 8);
  std::memcpy(&b.sign_exponent, reinterpret_cast<const char*>(&x) + 8, 2);
  return b;
}
inline ext ext_from_bits(Bits80 b) {
  ext x = 0;
  std::memcpy(&x, &b.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &b.sign_exponent, 2);
  return x;
}

#endif

// The rounding stores.
inline float to_float(ext x) { return static_cast<float>(x); }
inline double to_double(ext x) { return static_cast<double>(x); }
// An integer as an extended value: exact, the significand holds 64 bits.
// (ext{n} would not build: the language counts an integer variable's
// conversion to a floating type as narrowing, whatever its width.)
template <typename Integer>
requires std::is_integral_v<Integer>
inline ext to_ext(Integer n) { return static_cast<ext>(n); }

}  // namespace display
