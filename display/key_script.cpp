// Key scripts: parsing, the gates that hold keys back until a given poll,
// and the end of a run whose script has run out.
#include "display/private/key_script.h"

#include <map>

#include "display/private/state.h"

namespace display {

namespace {

// Serves both directions: parse_key_script looks a token up by name, key_token searches by value.
// Names match exactly, case included, so f1 is no key.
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

}  // namespace

// Walks the script once and stops at the first bad token with error set; on success error is left
// alone, and an empty script gives an empty list. The script @5 Up "ab" gives Up, a and b, each
// with gate 5.
std::optional<std::vector<ScriptKey>> parse_key_script(std::string_view script, std::string& error) {
  std::vector<ScriptKey> keys;
  // A gate stays in force for every key after it until the next @N; 0 holds nothing back.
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
        // A backslash escapes only a quote or another backslash; before anything else it is a key
        // itself, so \n in a text gives two keys.
        if (c == '\\' && j + 1 < script.size() && (script[j + 1] == '"' || script[j + 1] == '\\')) c = script[++j];
        keys.push_back({KeyString::ordinary(static_cast<unsigned char>(c)), gate});
        ++j;
      }
      if (!closed) {
        error = "unterminated text in key script";
        return std::nullopt;
      }
      if (j < script.size() && !is_blank(script[j])) {
        error = "key script: blank expected after a text";
        return std::nullopt;
      }
      i = j;
      continue;
    }
    std::size_t j = i;
    while (j < script.size() && !is_blank(script[j])) ++j;
    // Never empty, since script[i] was not blank; token[0] below relies on that.
    const std::string_view token = script.substr(i, j - i);
    i = j;
    if (token[0] == '@') {
      const std::string_view digits = token.substr(1);
      long n = 0;
      bool good = !digits.empty() && digits.size() <= 12;
      for (char c : digits) {
        if (c < '0' || c > '9') good = false;
        n = n * 10 + (c - '0');
      }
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
    // Printable ASCII without the blank; a longer run of characters has to be quoted.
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
  for (const auto& [name, value] : named_keys())
    if (value == key) return std::string(name);
  if (key.extended()) return "";
  const char c = static_cast<char>(key.code());
  // A bare quote would open a text and a bare @ would be read as a gate, so both come back as
  // quoted texts.
  if (c == '"') return "\"\\\"\"";
  if (c == '@') return "\"@\"";
  if (c == '\\') return "\\";
  return std::string(1, c);
}

namespace detail {

// Gives one of three answers: null sends poll_key on to the typed keys, an empty key means no key
// at this poll, and otherwise the pointer is to the key just taken, inside the script itself.
const KeyString* script_poll() {
  static constexpr KeyString no_key{};
  State& s = state();
  if (!s.scripted) return nullptr;
  if (s.next_key < s.script.size()) {
    const ScriptKey& next = s.script[s.next_key];
    // poll_key has already counted this poll, so a key with gate 5 is held at poll 4 and taken at
    // poll 5. Held polls leave empty_polls alone, so a distant gate does not end the run as idle.
    if (next.gate > s.polls) return &no_key;
    ++s.next_key;
    s.empty_polls = 0;
    return &next.key;
  }
  if (s.backend) return nullptr;  // the keyboard takes over
  if (++s.empty_polls >= idle_poll_limit) throw ProgramEnd{};
  return &no_key;
}

// Gates are ignored here: a key gated at poll 100 goes to a wait at poll 3, because no polls pass
// while the program blocks.
std::optional<KeyString> script_wait() {
  State& s = state();
  if (!s.scripted) return std::nullopt;
  if (s.next_key < s.script.size()) return s.script[s.next_key++].key;
  if (!s.backend) throw ProgramEnd{};
  return std::nullopt;  // in a window the keyboard takes over
}

}  // namespace detail

}  // namespace display
