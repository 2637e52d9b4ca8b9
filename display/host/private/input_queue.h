// What the user typed and pointed at, on its way to the program: the
// pointer's actions made into gestures and, when the program wants keys,
// into its own keys against the program as it stands then; the keys typed
// after a gesture kept behind it; what came while the window was paused
// held until it goes on; where the pointer is over the screen.
// Internal to the host.
#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "display/host/pointer.h"
#include "display/key_string.h"
#include "display/ports/port.h"

namespace display::detail {

class InputQueue {
 public:
  // Where the port says the pointer is (or that it has left).
  void note_pointer(const PortEvents& events);
  // The pointer's place over the screen, {x, y}, or null where unknown.
  const int* pointer_at() const { return pointer_known_ ? pointer_at_ : nullptr; }

  // The program's keys and the pointer's actions, in the order they came:
  // keys to the core at once unless a gesture before them still waits to
  // become keys. With `pointer_ignored` (the held final screen) the
  // pointer makes no gestures.
  void hand_over(const std::deque<KeyString>& keys, const std::vector<PointerAction>& pointer, bool pointer_ignored);
  // While paused: kept, batch by batch, for release_held.
  void hold(const std::deque<KeyString>& keys, const std::vector<PointerAction>& pointer);
  void release_held(bool pointer_ignored);
  // The program wants a key and none is typed: the next gestures as its keys.
  void keys_wanted();
  // Forgets what was held and what waits (the program runs again).
  void clear();

  // The box being dragged, in screen pixels.
  bool dragging(int& x1, int& y1, int& x2, int& y2) const { return gestures_.dragging(x1, y1, x2, y2); }

 private:
  host::PointerGestures gestures_;
  bool pointer_known_ = false;
  int pointer_at_[2] = {0, 0};
  struct PointerOrKey {
    std::optional<KeyString> key;  // a key typed after a pointer event, or
    host::PointerEvent event;      // the pointer event
  };
  // What the pointer did that the program has not yet had as keys, with the
  // keys typed after it.
  std::deque<PointerOrKey> pending_;
  std::vector<std::pair<std::deque<KeyString>, std::vector<PointerAction>>> held_;
};

// The program waits for any key: in wait_keys, or polling in a loop of its
// own (the explorer's "Press any key to start") with no frame for the
// pointer. A click is that key there.
bool waits_for_any_key();
// A program that polls this many times in a row without drawing waits for
// a key in a loop of its own.
inline constexpr long long quiet_polls_before_any_key = 1000;

}  // namespace display::detail
