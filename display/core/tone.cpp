// The tone: through the window's sound, and none headless.
#include "display/console.h"
#include "private/state.h"

namespace display {

using namespace detail;

void beep() {
  check_faults();
  State& s = state();
  if (!s.backend) return;
  present_now();
  std::deque<KeyString> keys;
  const bool open = s.backend->tone(800, 440, keys);
  take_typed(keys);
  if (!open) throw ProgramEnd{};
}

}  // namespace display
