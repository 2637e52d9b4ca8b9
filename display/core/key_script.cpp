// Key scripts: parsing, the gates that hold keys back until a given poll,
// and the end of a run whose script has run out.
#include "display/core/key_script.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "private/state.h"

namespace display {

namespace {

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

// At most this many characters of a bad token are shown; bytes that are no
// printable ASCII (escape sequences, half characters) are shown as \xNN.
constexpr std::size_t shown_characters = 40;

// The token in double quotes, as the writer would see it; a long one cut
// short, with its length after it.
std::string quoted(std::string_view token) {
  static const char hex[] = "0123456789abcdef";
  std::string shown = "\"";
  for (std::size_t i = 0; i < token.size() && i < shown_characters; ++i) {
    const auto c = static_cast<unsigned char>(token[i]);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += hex[c >> 4];
      shown += hex[c & 15];
    }
  }
  if (token.size() <= shown_characters) return shown + "\"";
  return shown + "...\" (" + std::to_string(token.size()) + " characters)";
}

// The N of @N: 1 to largest_gate, digits only (leading zeros allowed); 0 if
// it is none of these. Read digit by digit with the bound checked first, so
// no length of digits can overflow.
long long read_gate(std::string_view digits) {
  if (digits.empty()) return 0;
  long long n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    const int digit = c - '0';
    if (n > (largest_gate - digit) / 10) return 0;
    n = n * 10 + digit;
  }
  return n;
}

// The value of a hex digit (either case), or -1.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Edits (insertions, deletions, substitutions) that turn a into b, ignoring
// case; small words only.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same =
          std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// What the writer of an unknown token may have meant: the one key name
// nearest to it (the same in another case, or one or two letters off), or
// else, for a token of printable characters, the same as typed text.
std::string hint_for(std::string_view token) {
  std::string_view nearest;
  std::size_t best = token.size() <= 3 ? 1 : 2;  // the most edits still taken as a slip
  bool unique = false;
  if (token.size() <= 12) {
    for (const auto& [name, key] : named_keys()) {
      const std::size_t d = edit_distance(token, name);
      if (d < best || (d == best && nearest.empty())) {
        nearest = name;
        best = d;
        unique = true;
      } else if (d == best) {
        unique = false;
      }
    }
  }
  const std::string rules = " (key names are case-sensitive; text is typed in double quotes, as in \"abc\")";
  if (!nearest.empty() && unique) return "; did you mean " + std::string(nearest) + "?" + rules;
  const auto printable = [](char c) { return c > 32 && c < 127 && c != '"' && c != '\\'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const bool function_key = token.size() > 1 && token[0] == 'F' && std::all_of(token.begin() + 1, token.end(), digit);
  if (std::all_of(token.begin(), token.end(), printable) && token.size() <= shown_characters && !function_key)
    return "; did you mean " + quoted(token) + "?" + rules;
  return rules;
}

}  // namespace

std::optional<std::vector<ScriptKey>> parse_key_script(std::string_view script, std::string& error) {
  std::vector<ScriptKey> keys;
  long long gate = 0;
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
        if (c == '\\' && j + 1 < script.size() && (script[j + 1] == '"' || script[j + 1] == '\\')) {
          c = script[++j];
        } else if (c == '\\' && j + 1 < script.size() && script[j + 1] == 'x') {
          // \xNN: the byte NN, so that a script can name every key a byte can be.
          const int high = j + 2 < script.size() ? hex_digit(script[j + 2]) : -1;
          const int low = j + 3 < script.size() ? hex_digit(script[j + 3]) : -1;
          if (high < 0 || low < 0) {
            error = "bad escape " + quoted(script.substr(j, 4)) +
                    " in typed text in key script (\\xNN takes two hex digits)";
            return std::nullopt;
          }
          c = static_cast<char>(high * 16 + low);
          j += 3;
        }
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
    const std::string_view token = script.substr(i, j - i);
    i = j;
    if (token[0] == '@') {
      gate = read_gate(token.substr(1));
      if (gate == 0) {
        error = "bad poll gate " + quoted(token) + " in key script (expected @N, N from 1 to " +
                std::to_string(largest_gate) + ")";
        return std::nullopt;
      }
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
    error = "unknown key " + quoted(token) + " in key script" + hint_for(token);
    return std::nullopt;
  }
  return keys;
}

std::string key_token(KeyString key) {
  for (const auto& [name, value] : named_keys())
    if (value == key) return std::string(name);
  if (key.extended()) return "";
  const int code = key.code();
  if (code == '"') return "\"\\\"\"";
  if (code == '@') return "\"@\"";
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  // A control byte, DEL or a byte above 127: typed text with \xNN, so that
  // a recording stays printable and reads back as the same key.
  static const char hex[] = "0123456789abcdef";
  return std::string("\"\\x") + hex[code >> 4] + hex[code & 15] + '"';
}

std::string recorded_text(KeyString key, long long gate, long long& written_gate, bool& written_any) {
  const std::string token = key_token(key);
  if (token.empty()) return "";
  std::string text = written_any ? " " : "";
  if (gate > written_gate) {
    text += "@" + std::to_string(gate) + " ";
    written_gate = gate;
  }
  written_any = true;
  return text + token;
}

namespace detail {

const KeyString* script_poll() {
  static constexpr KeyString no_key{};
  State& s = state();
  if (!s.scripted) return nullptr;
  if (s.next_key < s.script.size()) {
    const ScriptKey& next = s.script[s.next_key];
    if (next.gate > s.polls) return &no_key;
    ++s.next_key;
    s.empty_polls = 0;
    return &next.key;
  }
  if (s.keyboard_after_script) return nullptr;  // the keyboard takes over
  if (++s.empty_polls >= idle_poll_limit) throw ProgramEnd{};
  return &no_key;
}

std::optional<KeyString> script_wait() {
  State& s = state();
  if (!s.scripted) return std::nullopt;
  if (s.next_key < s.script.size()) return s.script[s.next_key++].key;
  if (!s.keyboard_after_script) throw ProgramEnd{};
  return std::nullopt;  // in a window the keyboard takes over
}

}  // namespace detail

}  // namespace display
