// The keyboard services: poll_key, the blocking waits and read_number.
#include "display/console.h"
#include "display/core/number_text.h"
#include "private/outputs.h"
#include "private/state.h"
#include "private/text.h"

namespace display {
namespace detail {

namespace {

// The next key for a blocking wait: from the script at once, or from the
// window, waiting without spinning. A script that has run out ends the
// program, as a closed window does; in a window the keyboard takes over.
// The key is recorded behind the gate of the next poll: in a replay no poll
// before this wait may take it, and the wait takes it at once.
KeyString wait_for_key() {
  State& s = state();
  if (const auto key = script_wait()) {
    record_key(*key, s.polls + 1);
    return *key;
  }
  present_now();
  for (;;) {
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
    s.typed.insert(s.typed.end(), keys.begin(), keys.end());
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
  if (s.typed.empty()) return {};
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
  for (int i = 0; i < n; ++i) wait_for_key();
  state().empty_polls = 0;
}

double read_number(std::string_view prompt) {
  print_text(prompt);
  ++state().waits;
  numbered_screenshot();
  constexpr std::size_t longest_line = 255;
  std::string line;
  for (;;) {
    const KeyString key = wait_for_key();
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
  new_line();
  double value = 0;
  if (!parse_number(line, value)) fault("overflow");
  return value;
}

}  // namespace display
