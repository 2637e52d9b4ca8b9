// A system that tells no affinity mask (a browser's workers): the
// machine's processor count.
#include <algorithm>
#include <thread>

#include "display/workers.h"

namespace display {

int usable_cores() { return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u)); }

}  // namespace display
