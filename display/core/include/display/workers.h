// What a program that computes on worker threads needs of the display: how
// many processors it may use, and the faults of a computation done on a
// worker carried to the thread that draws its result, where the display
// reports them as its own.
#pragma once

#include "display/numbers/faults.h"

namespace display {

// The processors this process may run on: its affinity mask, which taskset,
// containers and CI quotas narrow, unlike the machine's processor count
// (where the system tells no mask, the machine's count); at least 1.
int usable_cores();

namespace worker_faults {

// The invalid operation, division by zero and overflow flags, as bits.
using Flags = faults::Flags;
inline constexpr Flags all = faults::all;

// This thread's raised flags (SSE's too: a worker's faults are read as a
// point's is finished, before the display sees them); lowering them all;
// raising some.
using faults::clear;
using faults::raise;
inline Flags raised() { return faults::raised_anywhere(); }

// A thread's rounding and precision, for a worker to compute as the thread
// that asked it does (Modes::of_this_thread(), then apply() on the worker).
using Modes = faults::Modes;

}  // namespace worker_faults

}  // namespace display
