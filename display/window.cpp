#include "display/private/window.h"

#include <algorithm>

#include "display/private/state.h"
#include "display/private/text.h"

namespace display::detail {

namespace {

// The window's events: keys typed (kept in order), or the window closed.
void pump_window() {
  std::deque<KeyString> keys;
  if (!state().backend->pump(keys)) throw ProgramEnd{};
  take_typed(keys);
}

}  // namespace

bool keyboard_after_script() {
  const State& s = state();
  return s.backend && s.backend->keyboard_after_script();
}

bool keyboard_counts() {
  const State& s = state();
  return !s.scripted || (keyboard_after_script() && s.next_key >= s.script.size());
}

void take_typed(const std::deque<KeyString>& keys) {
  State& s = state();
  std::vector<host::PointerEvent> pointed;
  if (s.backend) s.backend->take_pointer(pointed);
  if (!keyboard_counts()) return;
  // Keys keep their order with the pointer's: behind a pointer event still
  // waiting, they wait too. (Within one batch from the back end the keys
  // count as first.)
  if (s.pointer.empty()) {
    s.typed.insert(s.typed.end(), keys.begin(), keys.end());
  } else {
    for (const KeyString& key : keys) s.pointer.push_back({key, {}});
  }
  for (const host::PointerEvent& event : pointed) s.pointer.push_back({std::nullopt, event});
}

void service_window() {
  State& s = state();
  ServiceDue due = s.backend->due(s.dirty);
  // A slowed or paused window holds the program here, showing what it has
  // drawn and taking keys meanwhile: pacing changes when it draws, never what.
  while (due.hold_ms > 0) {
    if (s.dirty) present_now();
    std::deque<KeyString> keys;
    if (!s.backend->wait(keys, due.hold_ms)) throw ProgramEnd{};
    check_signal();
    take_typed(keys);
    due = s.backend->due(s.dirty);
  }
  s.calls_until_service = std::max(due.ask_again_after, 1);
  if (due.pump) pump_window();
  if (due.present && s.dirty) present_now();
}

void present_now() {
  State& s = state();
  if (!s.backend) return;
  std::vector<std::uint8_t> text_buffer;
  Frame frame = current_frame(text_buffer);
  frame.waiting = s.waiting;
  frame.drawn_before_wait = s.drawn_since_key;
  frame.cursor_row = s.row;
  frame.cursor_column = s.column;
  s.backend->present(frame);
  s.dirty = false;
}

}  // namespace display::detail
