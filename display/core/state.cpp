#include "private/state.h"

namespace display::detail {

State the_state;

void reset_state() {
  State& s = the_state;
  s = State{};
  s.cells.fill(' ');
  s.text_cells.fill(' ');
}

}  // namespace display::detail
