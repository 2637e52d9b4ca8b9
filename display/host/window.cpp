#include "private/window.h"

#include <algorithm>

#include "private/state.h"
#include "private/text.h"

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
  if (keys.empty() || !keyboard_counts()) return;
  State& s = state();
  s.typed.insert(s.typed.end(), keys.begin(), keys.end());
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
  s.backend->present(current_frame(text_buffer));
  s.dirty = false;
}

}  // namespace display::detail
