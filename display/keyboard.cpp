// The keyboard services: poll_key, the blocking waits and read_number.
#include "display/console.h"
#include "display/private/numbers.h"
#include "display/private/outputs.h"
#include "display/private/state.h"
#include "display/private/text.h"

namespace display {
namespace detail {

namespace {

// A program that polls this many times in a row without drawing waits for
// a key in a loop of its own; a click is then "any key".
constexpr long long quiet_polls_before_any_key = 1000;

// What the pointer may do: nothing (a number is being typed), the frame's
// keys, or those and "any key".
enum class PointerUse { nothing, keys_only, any_key };

// Makes keys of what the pointer did once the keys before it are taken, so
// that they act on the frame as the program has drawn it by then: the
// frame's own keys where the program describes one, else "any key" where
// it waits for one; otherwise the pointer did nothing.
void keys_from_pointer(PointerUse use) {
  State& s = state();
  while (s.typed.empty() && !s.pointer.empty()) {
    const State::PointerOrKey next = s.pointer.front();
    s.pointer.pop_front();
    const host::PointerEvent& event = next.event;
    if (next.key) {
      s.typed.push_back(*next.key);
    } else if (use == PointerUse::nothing) {
      // Dropped: a click types nothing into a number.
    } else if (s.key_frame) {
      for (const KeyString& key : host::keys_for_pointer(event, *s.key_frame)) s.typed.push_back(key);
    } else if (use == PointerUse::any_key && event.kind == host::PointerEvent::Kind::click) {
      // The second press of a double click adds nothing: one click, one key.
      s.typed.push_back(host::any_key);
    }
  }
}

// The next key for a blocking wait: from the script at once, or from the
// window, waiting without spinning. A script that has run out ends the
// program, as a closed window does; in a window the keyboard takes over.
// The key is recorded behind the gate of the next poll: in a replay no poll
// before this wait may take it, and the wait takes it at once.
KeyString wait_for_key(PointerUse use) {
  State& s = state();
  if (const auto key = script_wait()) {
    record_key(*key, s.polls + 1);
    return *key;
  }
  present_now();
  for (;;) {
    keys_from_pointer(use);
    if (!s.typed.empty()) {
      const KeyString key = s.typed.front();
      s.typed.pop_front();
      record_key(key, s.polls + 1);
      s.drawn_since_key = false;
      return key;
    }
    std::deque<KeyString> keys;
    if (!s.backend->wait(keys, 16)) throw ProgramEnd{};
    check_signal();
    take_typed(keys);
    if (s.dirty) present_now();
  }
}

}  // namespace

}  // namespace detail

using namespace detail;

KeyString poll_key() {
  check_faults_fast();
  State& s = state();
  ++s.polls;
  if (s.frames) poll_frame();
  if (s.backend && --s.calls_until_service == 0) service_window();
  if (const auto key = script_poll()) {
    if (!key->empty() && s.record_file >= 0) record_key(*key, s.polls);
    return *key;
  }
  if (s.typed.empty()) {
    if (s.pointer.empty()) {
      ++s.empty_polls;
      return {};
    }
    keys_from_pointer(++s.empty_polls >= quiet_polls_before_any_key ? PointerUse::any_key : PointerUse::keys_only);
    if (s.typed.empty()) return {};
  }
  const KeyString key = s.typed.front();
  s.typed.pop_front();
  record_key(key, s.polls);
  s.drawn_since_key = false;
  return key;
}

void wait_keys(int n) {
  check_faults();
  ++state().waits;
  numbered_screenshot();
  State& s = state();
  s.waiting = Frame::Waiting::key;
  for (int i = 0; i < n; ++i) wait_for_key(PointerUse::any_key);
  s.waiting = Frame::Waiting::no;
  s.empty_polls = 0;
  s.dirty = true;  // the window's marks of the wait go
}

double read_number(std::string_view prompt) {
  print_text(prompt);
  ++state().waits;
  numbered_screenshot();
  constexpr std::size_t longest_line = 255;
  std::string line;
  State& s = state();
  s.waiting = Frame::Waiting::number;
  for (;;) {
    const KeyString key = wait_for_key(PointerUse::nothing);
    touched();
    if (key == KeyString::ordinary(char_code::enter)) break;
    if (key == KeyString::ordinary(char_code::backspace) || key == KeyString::scan(scan_code::left)) {
      if (!line.empty()) {
        line.pop_back();
        erase_char();
      }
    } else if (key == KeyString::ordinary(char_code::escape)) {
      for (; !line.empty(); line.pop_back()) erase_char();
    } else if (!key.extended() && key.code() >= 32 && key.code() < 127 && line.size() < longest_line) {
      line += static_cast<char>(key.code());
      put_char(static_cast<char>(key.code()));
    }
  }
  s.waiting = Frame::Waiting::no;
  new_line();
  double value = 0;
  if (!parse_number(line, value)) fault("overflow");
  return value;
}

}  // namespace display

namespace display {

// Only kept for the window's pointer: a description changes nothing the
// program draws or takes, and costs no display call.
void describe_key_frame(const KeyFrame& frame) { detail::state().key_frame = frame; }
void no_key_frame() { detail::state().key_frame.reset(); }

}  // namespace display
