// The affinity mask, as wide as the system's.
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "display/workers.h"

namespace display {

int usable_cores() {
  for (int size = CPU_SETSIZE; size <= 1 << 16; size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    const bool known = sched_getaffinity(0, bytes, set) == 0;
    const int count = known ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (known) return std::max(count, 1);
    if (errno != EINVAL) break;  // EINVAL: the mask is wider than this set
  }
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace display
