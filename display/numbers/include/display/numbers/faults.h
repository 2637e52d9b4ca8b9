// The sticky fault flags of a program's arithmetic: invalid operation,
// division by zero and overflow. They stay masked (an operation that faults
// gives its default result and raises its flag) until the display looks at
// them.
//
// With the hardware extended type they are the x87's status flags: every
// fault of a program's arithmetic is raised there, by the x87 itself or by
// `raise`; to_float keeps the compiler from narrowing a rounding to SSE
// (ext.h), and no other arithmetic of a program or of the display is left to
// SSE where it could fault (tests/numbers/sse_arithmetic_test.sh reads the
// object code). SSE's status register is still read, as a safety net, where
// the display waits anyway (`raised_anywhere`). With the software type they
// are its own, one set per thread, so that every fault a program can make
// comes through `ext`.
#pragma once

#include <cfenv>

#include "display/numbers/ext.h"

namespace display::faults {

// Bits as in the x87 status word.
using Flags = unsigned;
inline constexpr Flags invalid = x87_flags::invalid;
inline constexpr Flags divide_by_zero = x87_flags::divide_by_zero;
inline constexpr Flags overflow = x87_flags::overflow;
inline constexpr Flags all = invalid | divide_by_zero | overflow;

#if DISPLAY_SOFTWARE_EXT

// Which of the three flags are raised on this thread.
inline Flags raised() { return soft::flags & all; }
inline Flags raised_anywhere() { return raised(); }
// Lowers every flag of this thread.
inline void clear() { soft::flags = 0; }
// Raises the given flags on this thread.
inline void raise(Flags flags) { soft::flags |= flags & all; }

#else

// The x87 status word alone: the display looks at every call, so this must
// be cheap.
inline Flags raised() {
  unsigned short x87_status;
  asm volatile("fnstsw %0" : "=a"(x87_status));
  return x87_status & all;
}
// With SSE's status register too, for a fault raised there by code outside
// the programs and the display (the C library's own arithmetic).
inline Flags raised_anywhere() {
  unsigned int sse_status;
  asm volatile("stmxcsr %0" : "=m"(sse_status));
  return (raised() | sse_status) & all;
}
// Both sets of flags.
inline void clear() { std::feclearexcept(FE_ALL_EXCEPT); }
// In the x87 status word, as the x87's own operations raise them.
inline void raise(Flags flags) {
  flags &= all;
  if (flags != 0) raise_x87_flags(flags);
}

#endif

// The floating-point modes of a thread (rounding, the x87's precision), so
// that another thread can compute exactly as this one does.
class Modes {
 public:
  static Modes of_this_thread() {
    Modes m;
    std::fegetenv(&m.environment_);
    return m;
  }
  // This thread takes the modes, with its flags lowered.
  void apply() const {
    std::fesetenv(&environment_);
    clear();
  }

 private:
  std::fenv_t environment_{};
};

// Keeps this thread's modes and flags as they are across foreign code (the
// window system's libraries), whose own arithmetic must neither raise nor
// lower a program's fault. The software type's flags are out of its reach
// anyway.
class KeepState {
 public:
  KeepState() { std::fegetenv(&environment_); }
  ~KeepState() { std::fesetenv(&environment_); }
  KeepState(const KeepState&) = delete;
  KeepState& operator=(const KeepState&) = delete;

 private:
  std::fenv_t environment_;
};

}  // namespace display::faults
