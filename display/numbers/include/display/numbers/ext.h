// The extended type every formula is evaluated in: the x87's 80-bit format.
//
// On x86-64 it is the hardware `long double`. Elsewhere, and on x86-64 too
// when the build asks for it (EXT_SOFTWARE), it is SoftExtended, a software
// type with the same bits, rounding, NaNs and fault flags.
//
// Narrowing is explicit and named: to_float and to_double round to nearest
// even and raise overflow (and underflow) as the x87's stores do.
#pragma once

#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "display/numbers/bits.h"

// DISPLAY_SOFTWARE_EXT: 1 where ext is the software type (the build defines
// it when it asks for that type on x86-64).
#if !defined(DISPLAY_SOFTWARE_EXT) && !defined(__x86_64__)
#define DISPLAY_SOFTWARE_EXT 1
#endif
#if DISPLAY_SOFTWARE_EXT
#include "display/numbers/soft_extended.h"
#endif

namespace display {

#if DISPLAY_SOFTWARE_EXT

using ext = SoftExtended;
inline constexpr bool ext_in_software = true;

inline Bits80 bits_of(ext x) { return x.bits(); }
inline ext ext_from_bits(Bits80 b) { return SoftExtended::from_bits(b); }

// Nothing to keep: the software type holds no number in the x87's registers
// (the x87's keep_in_memory below).
template <typename Number>
  requires std::same_as<Number, float> || std::same_as<Number, double>
inline void keep_in_memory(Number&) {}
// Whether x is +0 or a positive number below 2^n (n from 0 to 63): one
// comparison of the sign and exponent, where a comparison in full would look
// at the significands and at NaNs.
inline bool positive_below_power_of_two(ext x, int n) {
  return x.code < SoftExtended::normal_offset + ext_bias + static_cast<unsigned>(n);
}

#else

using ext = long double;
inline constexpr bool ext_in_software = false;
static_assert(LDBL_MANT_DIG == 64, "ext must be the 80-bit extended format");

// Read in two loads, each within the 10-byte store that made x (a value just
// computed is stored so for the call that takes it). Left to itself the
// compiler reads the sign and exponent together with the six bytes past
// them, a load the store cannot hand on: it waits for the store to reach the
// cache (its cost a call is measured in docs/performance.md). The loads are
// written out so that their widths are those given.
inline Bits80 bits_of(const ext& x) {
  const char* bytes = reinterpret_cast<const char*>(&x);
  std::uint64_t significand;
  unsigned sign_exponent;
  asm("movq %1, %0" : "=r"(significand) : "m"(*reinterpret_cast<const std::uint64_t*>(bytes)));
  asm("movzwl %1, %0" : "=r"(sign_exponent) : "m"(*reinterpret_cast<const std::uint16_t*>(bytes + 8)));
  return {significand, static_cast<std::uint16_t>(sign_exponent)};
}
// Made in one 16-byte store (the six bytes past the value zero) that the
// x87's 10-byte load lies within, so that the load takes its bytes from the
// store in flight; from two stores it would wait for both to reach the cache.
inline ext ext_from_bits(Bits80 b) {
  return std::bit_cast<ext>(_mm_set_epi64x(b.sign_exponent, static_cast<long long>(b.significand)));
}

// Keeps a float or double that a loop carries across a call, or holds for
// all its steps, in memory as the number it is, so that each use loads it
// (the same value). The x87's registers do not last across a call, and left
// to itself the compiler keeps the number's extended copy there instead: an
// 80-bit store and load where the number's own are cheaper.
template <typename Number>
  requires std::same_as<Number, float> || std::same_as<Number, double>
inline void keep_in_memory(Number& v) {
  asm("" : "+m"(v));
}
inline bool positive_below_power_of_two(ext x, int n) {
  return !__builtin_signbit(x) && x < static_cast<ext>(1ull << n);
}

#endif

// The rounding stores.
#if DISPLAY_SOFTWARE_EXT
inline float to_float(ext x) { return static_cast<float>(x); }
inline double to_double(ext x) { return static_cast<double>(x); }
#else
// Raises fault flags (bits as in the status word) in the x87's status word,
// as its own operations do; the exceptions are masked, so nothing traps.
inline void raise_x87_flags(unsigned flags) {
  struct {
    unsigned short control, unused_1, status, unused_2;
    unsigned char rest[20];
  } environment;
  asm volatile("fnstenv %0" : "=m"(environment));
  environment.status = static_cast<unsigned short>(environment.status | (flags & 0x3f));
  asm volatile("fldenv %0" : : "m"(environment));
}
// The value is pinned in the x87's top register first, so that the x87
// rounds it and raises its fault. Left to itself the compiler narrows a sum,
// difference, product or quotient of two floats rounded to a float (the
// extended result rounds to the same float) to one SSE instruction, and a
// double's rounding to a float to an SSE conversion, whose faults only SSE's
// status register would know of. (Letting it, and testing every result for
// the infinity or NaN a fault leaves, cost julia_bands' view 6 a third more
// time: docs/performance.md.)
inline float to_float(ext x) {
  asm("" : "+t"(x));
  return static_cast<float>(x);
}
// Never narrowed: a double has too many digits for an extended result of
// two doubles to round to the same double.
inline double to_double(ext x) { return static_cast<double>(x); }
#endif
// An integer as an extended value: exact, the significand holds 64 bits.
// (ext{n} would not build: the language counts an integer variable's
// conversion to a floating type as narrowing, whatever its width.)
template <std::integral Integer>
inline ext to_ext(Integer n) {
  return static_cast<ext>(n);
}

}  // namespace display
