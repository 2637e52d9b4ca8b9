// The pseudo-random generator: a 32-bit linear congruential state.
#include <cstring>

#include "display/console.h"
#include "private/state.h"

namespace display {

void seed_random(float x) {
  check_faults();
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  detail::state().random_state = bits;
}

double next_random() {
  check_faults();
  std::uint32_t& r = detail::state().random_state;
  r = r * 134775813u + 1u;
  return static_cast<double>(r >> 1) / 2147483648.0;
}

}  // namespace display
