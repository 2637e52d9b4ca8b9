// The process's affinity mask.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#include "display/workers.h"

namespace display {

// Each set bit is one processor, so a mask of 0b1101 gives 3; an empty mask gives 1, as the
// fallback does at least.
int usable_cores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    return std::max(std::popcount(static_cast<std::uint64_t>(process)), 1);
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace display
