// The tone: the host sounds it (a window's sound; none headless).
#include "display/console.h"
#include "private/state.h"

namespace display {

using namespace detail;

void beep() {
  check_faults();
  state().host->tone(800, 440);
}

}  // namespace display
