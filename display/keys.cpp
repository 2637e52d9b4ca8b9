// Keys: the script, the poll, the blocking waits and read_number; the tone
// and the generator.
#include <cstring>
#include <map>
#include <thread>

#include "display/console.h"
#include "display/state.h"

namespace display {
namespace detail {

namespace {

using Clock = std::chrono::steady_clock;

// One table for both ways: the parser finds a key by its name, key_token finds the name by
// comparing values. A key added here can be both scripted and recorded.
const std::map<std::string_view, KeyString>& named_keys() {
  namespace sc = scan_code;
  namespace cc = char_code;
  static const std::map<std::string_view, KeyString> keys = {
      {"F1", KeyString::scan(sc::f1)},
      {"F2", KeyString::scan(sc::f2)},
      {"F3", KeyString::scan(sc::f3)},
      {"F4", KeyString::scan(sc::f4)},
      {"F5", KeyString::scan(sc::f5)},
      {"F6", KeyString::scan(sc::f6)},
      {"F7", KeyString::scan(sc::f7)},
      {"F8", KeyString::scan(sc::f8)},
      {"F9", KeyString::scan(sc::f9)},
      {"F10", KeyString::scan(sc::f10)},
      {"F11", KeyString::scan(sc::f11)},
      {"F12", KeyString::scan(sc::f12)},
      {"Up", KeyString::scan(sc::up)},
      {"Down", KeyString::scan(sc::down)},
      {"Left", KeyString::scan(sc::left)},
      {"Right", KeyString::scan(sc::right)},
      {"Home", KeyString::scan(sc::home)},
      {"End", KeyString::scan(sc::end)},
      {"PgUp", KeyString::scan(sc::page_up)},
      {"PgDn", KeyString::scan(sc::page_down)},
      {"Ins", KeyString::scan(sc::insert)},
      {"Del", KeyString::scan(sc::del)},
      {"Enter", KeyString::ordinary(cc::enter)},
      {"Esc", KeyString::ordinary(cc::escape)},
      {"Backspace", KeyString::ordinary(cc::backspace)},
      {"Tab", KeyString::ordinary(cc::tab)},
      {"Space", KeyString::ordinary(cc::space)},
  };
  return keys;
}

// Whether keys typed in the window count: without a script, or in a window
// once the script has run out (the keyboard takes over from it).
bool keyboard_counts() {
  const State& s = state();
  // While a script still has keys, typed ones must not mix with them, or a run would no longer
  // follow its script.
  return !s.scripted || (s.backend && s.next_key >= s.script.size());
}

// The window's events: keys typed (kept in order), or the window closed.
void pump_window() {
  State& s = state();
  std::deque<KeyString> keys;
  // The backend must exist; service_window, which leads here, is called by poll_key only when
  // there is one.
  if (!s.backend->pump(keys)) throw ProgramEnd{};
  // The keys are fetched even when they do not count, so those typed during a script are dropped
  // and do not turn up after it.
  if (keyboard_counts()) s.typed.insert(s.typed.end(), keys.begin(), keys.end());
}

// Appends one key to the recording in the syntax parse_key_script reads. Up taken at poll 42 is
// written as @42 Up when gated, and as plain Up from a wait, which takes script keys without
// looking at their gates.
void record(KeyString key, bool gated) {
  State& s = state();
  if (!s.record_path) return;
  const std::string token = key_token(key);
  if (token.empty()) return;  // a key no script can name is not recorded
  if (!s.recorded.empty()) s.recorded += ' ';
  if (gated) s.recorded += "@" + std::to_string(s.polls) + " ";
  s.recorded += token;
}

// The next key for a blocking wait: from the script at once, or from the
// window, waiting without spinning. A script that has run out ends the
// program, as a closed window does; in a window the keyboard takes over.
KeyString wait_for_key() {
  State& s = state();
  if (s.scripted) {
    // The key's gate is not checked: no polls are counted during a wait, so a gate still ahead
    // would never open.
    if (s.next_key < s.script.size()) return s.script[s.next_key++].key;
    // Headless, a script that has run out ends the program; in a window the
    // keyboard takes over.
    if (!s.backend) throw ProgramEnd{};
  }
  // Whatever was drawn since the last redraw has to be visible before the program blocks for an
  // answer to it.
  present_now();
  for (;;) {
    if (!s.typed.empty()) {
      const KeyString key = s.typed.front();
      s.typed.pop_front();
      if (!s.scripted) record(key, false);
      return key;
    }
    std::deque<KeyString> keys;
    if (!s.backend->wait(keys, 16)) throw ProgramEnd{};
    // No keyboard_counts check is needed: this point is reached only without a script or after its
    // last key.
    s.typed.insert(s.typed.end(), keys.begin(), keys.end());
    if (s.dirty) present_now();
  }
}

}  // namespace

void service_window() {
  // The window is looked at about once a millisecond, and redrawn at most
  // every 16 ms, so that polling and drawing stay cheap.
  State& s = state();
  // One clock reading serves both limits below.
  const auto now = Clock::now();
  if (now - s.last_pump < std::chrono::milliseconds(1)) return;
  s.last_pump = now;
  pump_window();
  // A redraw that comes too early is not lost: dirty stays set, so a change seen 10 ms after the
  // last redraw is shown by a later call, once 16 ms have passed.
  if (s.dirty && now - s.last_present >= std::chrono::milliseconds(16)) present_now();
}

void present_now() {
  State& s = state();
  if (!s.backend) return;
  std::vector<std::uint8_t> text_buffer;
  s.backend->present(current_frame(text_buffer));
  s.dirty = false;
  // Read again after presenting, so the 16 ms run from the end of the redraw, however long it
  // took.
  s.last_present = Clock::now();
}

void erase_char();
void put_char(char c);

}  // namespace detail

using namespace detail;

// Turns the script text into keys, each carrying the gate in force where it stood. The first bad
// token ends the parse with no keys at all and a message in error, so a script is taken whole or
// not at all.
std::optional<std::vector<ScriptKey>> parse_key_script(std::string_view script, std::string& error) {
  std::vector<ScriptKey> keys;
  long gate = 0;
  std::size_t i = 0;
  auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < script.size()) {
    if (is_blank(script[i])) {
      ++i;
      continue;
    }
    if (script[i] == '"') {
      // A typed text: each character an ordinary key; \" and \\ escape.
      std::size_t j = i + 1;
      bool closed = false;
      while (j < script.size()) {
        char c = script[j];
        if (c == '"') {
          closed = true;
          ++j;
          break;
        }
        // The length test keeps a backslash at the very end from reading past the script; the text
        // is then reported as unterminated.
        if (c == '\\' && j + 1 < script.size() && (script[j + 1] == '"' || script[j + 1] == '\\')) c = script[++j];
        keys.push_back({KeyString::ordinary(static_cast<unsigned char>(c)), gate});
        ++j;
      }
      if (!closed) {
        error = "unterminated text in key script";
        return std::nullopt;
      }
      // Without this, "ab"Up would pass as a text and a key run together.
      if (j < script.size() && !is_blank(script[j])) {
        error = "key script: blank expected after a text";
        return std::nullopt;
      }
      i = j;
      continue;
    }
    std::size_t j = i;
    while (j < script.size() && !is_blank(script[j])) ++j;
    const std::string_view token = script.substr(i, j - i);
    i = j;
    if (token[0] == '@') {
      const std::string_view digits = token.substr(1);
      long n = 0;
      // A lone @ has no digits and fails here; the key itself is written as the text "@".
      bool good = !digits.empty() && digits.size() <= 12;
      for (char c : digits) {
        if (c < '0' || c > '9') good = false;
        n = n * 10 + (c - '0');
      }
      // Polls are counted from 1, so @0 is refused. For @12, n goes from 0 to 1 to 12.
      if (!good || n < 1) {
        error = "bad poll gate \"" + std::string(token) + "\" in key script (expected @N, N >= 1)";
        return std::nullopt;
      }
      gate = n;
      continue;
    }
    if (const auto named = named_keys().find(token); named != named_keys().end()) {
      keys.push_back({named->second, gate});
      continue;
    }
    const auto c = static_cast<unsigned char>(token[0]);
    if (token.size() == 1 && c > 32 && c < 127) {
      keys.push_back({KeyString::ordinary(c), gate});
      continue;
    }
    error = "unknown key \"" + std::string(token) + "\" in key script";
    return std::nullopt;
  }
  return keys;
}

std::string key_token(KeyString key) {
  // Searching the names first makes a space come out as Space, since a bare blank would only part
  // tokens.
  for (const auto& [name, value] : named_keys())
    if (value == key) return std::string(name);
  // An extended key without a name has no spelling in a script; record skips it on seeing the
  // empty string.
  if (key.extended()) return "";
  const char c = static_cast<char>(key.code());
  if (c == '"') return "\"\\\"\"";
  if (c == '@') return "\"@\"";
  // Unquoted, it would be parsed as a gate without a number. A backslash needs no quotes, as it
  // escapes only inside a text.
  if (c == '\\') return "\\";
  return std::string(1, c);
}

// Never blocks; an empty key means none is ready. The poll is counted before the gate is compared,
// so @1 lets a key through at the very first poll. Script keys come before typed ones.
KeyString poll_key() {
  check_faults_fast();
  State& s = state();
  ++s.polls;
  if (s.frames) poll_frame();
  // True at every 64th poll, so the clock is not read at each one.
  if (s.backend && (++s.poll_tick & 63) == 0) service_window();
  if (s.scripted && s.next_key < s.script.size()) {
    const ScriptKey& next = s.script[s.next_key];
    if (next.gate > s.polls) return {};
    ++s.next_key;
    s.empty_polls = 0;
    return next.key;
  }
  if (s.scripted && !s.backend) {
    // With the script used up and no window, no key can come any more; a program polling on in a
    // loop is ended here.
    if (++s.empty_polls >= idle_poll_limit) throw ProgramEnd{};
    return {};
  }
  if (s.typed.empty()) return {};
  const KeyString key = s.typed.front();
  s.typed.pop_front();
  if (!s.scripted) record(key, true);
  return key;
}

// With n of zero or less no key is taken, but the wait is still counted and its screenshot made.
void wait_keys(int n) {
  check_faults();
  ++state().waits;
  numbered_screenshot();
  for (int i = 0; i < n; ++i) wait_for_key();
  // Idle polls from before the wait no longer count towards idle_poll_limit.
  state().empty_polls = 0;
}

// Keeps line and screen in step: each character added is also put on the screen, and each one
// removed is erased there. Only Enter ends the input, and only then is the line parsed.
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
    // The left arrow deletes like Backspace; there is no cursor movement within the line.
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

// Without a window it returns at once, after the fault check. Keys typed during the tone are kept
// under the same rule as in pump_window.
void beep() {
  check_faults();
  State& s = state();
  if (!s.backend) return;
  present_now();
  std::deque<KeyString> keys;
  const bool open = s.backend->tone(800, 440, keys);
  if (keyboard_counts()) s.typed.insert(s.typed.end(), keys.begin(), keys.end());
  if (!open) throw ProgramEnd{};
}

// The seed is the float's bit pattern, not its value: 1.0 gives 0x3f800000, and 0.0 and -0.0 start
// different sequences.
void seed_random(float x) {
  check_faults();
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  state().random_state = bits;
}

double next_random() {
  check_faults();
  std::uint32_t& r = state().random_state;
  // The unsigned arithmetic wraps modulo 2^32, which the generator relies on. From state 0 the
  // next states are 1 and 134775814.
  r = r * 134775813u + 1u;
  // Dropping the lowest bit leaves 31 bits, divided by 2^31, so the result is at least 0 and
  // always below 1. States 1 and 134775814 give 0 and about 0.0314.
  return static_cast<double>(r >> 1) / 2147483648.0;
}

}  // namespace display
