// The keyboard services: poll_key, the blocking waits and read_number.
#include "display/console.h"
#include "display/core/number_text.h"
#include "private/state.h"
#include "private/text.h"

namespace display {
namespace detail {

namespace {

// The next key for a blocking wait: from the script at once, or from the
// keyboard, which the host waits for. A script that has run out ends the
// program headless; in a window the keyboard takes over.
// The key counts for the next poll: in a replay no poll before this wait
// may take it, and the wait takes it at once.
KeyString wait_for_key() {
  State& s = state();
  if (const auto key = script_wait()) {
    s.host->key_taken(*key, s.polls + 1);
    return *key;
  }
  if (s.typed.empty() && s.input_pending) s.host->keys_wanted();
  if (s.typed.empty()) s.host->wait_for_typed();
  const KeyString key = s.typed.front();
  s.typed.pop_front();
  s.host->key_taken(key, s.polls + 1);
  s.drawn_since_key = false;
  return key;
}

// A blocking wait begins: counted, and the host told.
void begin_wait() {
  State& s = state();
  ++s.waits;
  s.host->wait_begins();
}

}  // namespace

}  // namespace detail

using namespace detail;

KeyString poll_key() {
  check_faults_fast();
  State& s = state();
  ++s.polls;
  if (s.polls_heard) s.host->polled(s.polls);
  if (s.frames_due && --s.calls_until_frame == 0) frame_due();
  if (const auto key = script_poll()) {
    if (!key->empty()) s.host->key_taken(*key, s.polls);
    return *key;
  }
  if (s.typed.empty()) {
    // Counted for the host's pointer: a program that polls without drawing
    // waits for a key in a loop of its own.
    ++s.empty_polls;
    if (!s.input_pending) return {};
    s.host->keys_wanted();
    if (s.typed.empty()) return {};
  }
  const KeyString key = s.typed.front();
  s.typed.pop_front();
  s.host->key_taken(key, s.polls);
  s.drawn_since_key = false;
  return key;
}

void wait_keys(int n) {
  core::check_all_faults();
  State& s = state();
  s.waiting = Waiting::key;
  begin_wait();
  for (int i = 0; i < n; ++i) wait_for_key();
  s.waiting = Waiting::no;
  s.empty_polls = 0;
}

double read_number(std::string_view prompt) {
  core::check_all_faults();
  print_text(prompt);
  State& s = state();
  s.waiting = Waiting::number;
  begin_wait();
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
  s.waiting = Waiting::no;
  new_line();
  double value = 0;
  if (!parse_number(line, value)) fault("overflow");
  return value;
}

// Kept for the host's pointer only: a description changes nothing the
// program draws or takes, and costs no display call.
void describe_key_frame(const KeyFrame& frame) { detail::state().key_frame = frame; }
void no_key_frame() { detail::state().key_frame.reset(); }
void describe_plane_view(const PlaneView& view) { detail::state().plane_view = view; }
void no_plane_view() {
  detail::state().plane_view.reset();
  detail::state().progress = {};
}
void describe_progress(int pass, int passes, long done, long steps) {
  detail::state().progress = {pass, passes, done, steps};
}

}  // namespace display
