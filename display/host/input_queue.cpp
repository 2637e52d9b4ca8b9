/*
 * Turns the port's batches of keys and pointer actions into keys for the core, in the order they
 * came. Keys go straight to the core while nothing is queued; once a pointer event stands in
 * pending_, later keys line up behind it, and keys_wanted() takes both from the front. A click is
 * translated only there, since what it types depends on what the core waits for at that moment.
 * Batches put aside by hold() go through the same hand_over() when released.
 */
#include "private/input_queue.h"

#include "display/core/run.h"

namespace display::detail {

// Besides an outright wait for a key, this holds for a program that only polls, once enough quiet
// polls have passed without a key frame. A wait for a number does not count.
bool waits_for_any_key() {
  return core::waiting() == core::Waiting::key || (core::waiting() == core::Waiting::no && !core::key_frame() &&
                                                   core::quiet_polls() >= quiet_polls_before_any_key);
}

void InputQueue::note_pointer(const PortEvents& events) {
  // The last action of the batch wins here, then pointer_moved and pointer_left override it in
  // turn.
  for (const PointerAction& action : events.pointer)
    if (action.type != PointerAction::Type::wheel) {
      pointer_known_ = true;
      pointer_at_[0] = action.x;
      pointer_at_[1] = action.y;
    }
  if (events.pointer_moved) {
    pointer_known_ = true;
    pointer_at_[0] = events.pointer_x;
    pointer_at_[1] = events.pointer_y;
  }
  if (events.pointer_left) pointer_known_ = false;
}

// Within one batch from the port the keys count as first.
void InputQueue::hand_over(const std::deque<KeyString>& keys, const std::vector<PointerAction>& pointer,
                           bool pointer_ignored) {
  // With events queued, typing directly would let these keys overtake earlier clicks.
  if (pending_.empty()) {
    core::type_keys(keys);
  } else {
    for (const KeyString& key : keys) pending_.push_back({key, {}});
  }
  if (pointer_ignored) return;
  // Only releases and the wheel can add events here; presses and moves just feed the gestures.
  std::vector<host::PointerEvent> made;
  for (const PointerAction& action : pointer) {
    switch (action.type) {
      case PointerAction::Type::press:
        if (action.secondary)
          gestures_.press_other(action.x, action.y);
        else
          gestures_.press(action.x, action.y, action.count);
        break;
      case PointerAction::Type::move: gestures_.move(action.x, action.y); break;
      case PointerAction::Type::release:
        if (action.secondary)
          gestures_.release_other(action.x, action.y, made);
        else
          gestures_.release(action.x, action.y, made);
        break;
      case PointerAction::Type::wheel: gestures_.wheel(action.count, made); break;
    }
  }
  for (const host::PointerEvent& event : made) pending_.push_back({std::nullopt, event});
  core::set_input_pending(!pending_.empty());
}

void InputQueue::hold(const std::deque<KeyString>& keys, const std::vector<PointerAction>& pointer) {
  if (!keys.empty() || !pointer.empty()) held_.emplace_back(keys, pointer);
}

void InputQueue::release_held(bool pointer_ignored) {
  auto held = std::move(held_);
  // A moved-from container has no promised contents, so it is emptied explicitly.
  held_.clear();
  for (const auto& [keys, pointer] : held) hand_over(keys, pointer, pointer_ignored);
}

void InputQueue::keys_wanted() {
  // An event may give no key at all, so the loop goes on to the next.
  while (!core::key_typed() && !pending_.empty()) {
    const PointerOrKey next = pending_.front();
    pending_.pop_front();
    if (next.key) {
      core::type_keys({*next.key});
      continue;
    }
    const core::Waiting waiting = core::waiting();
    std::deque<KeyString> keys;
    if (waiting == core::Waiting::number) {
      // A click types nothing into a number.
    } else if (const KeyFrame* frame = core::key_frame()) {
      for (const KeyString& key : host::keys_for_pointer(next.event, *frame)) keys.push_back(key);
    } else if (next.event.kind == host::PointerEvent::Kind::click && waits_for_any_key()) {
      // The second press of a double click adds nothing: one click, one key.
      keys.push_back(host::any_key);
    }
    core::type_keys(keys);
  }
  core::set_input_pending(!pending_.empty());
}

void InputQueue::clear() {
  held_.clear();
  pending_.clear();
}

}  // namespace display::detail
