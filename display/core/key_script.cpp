// Key scripts: parsing, the gates that hold keys back until a given poll,
// and the end of a run whose script has run out.
#include "display/core/key_script.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/core/nearest.h"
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

// A token as its writer may have meant it whatever the case or the marks
// between words: "Page_Up", "page-up" and "PAGE UP" are all "pageup".
std::string folded(std::string_view token) {
  std::string out;
  for (const char c : token)
    if (c != '_' && c != '-' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Other common names of the keys a script names, folded: the names other
// keyboards, toolkits and manuals give them.
struct Alias {
  std::string_view name;
  std::string_view key;
};
constexpr Alias aliases[] = {
    {"return", "Enter"},      {"ret", "Enter"},         {"cr", "Enter"},          {"newline", "Enter"},
    {"kpenter", "Enter"},     {"numpadenter", "Enter"}, {"keypadenter", "Enter"}, {"escape", "Esc"},
    {"spacebar", "Space"},    {"spc", "Space"},         {"delete", "Del"},        {"insert", "Ins"},
    {"pageup", "PgUp"},       {"prior", "PgUp"},        {"pagedown", "PgDn"},     {"pagedn", "PgDn"},
    {"pgdown", "PgDn"},       {"next", "PgDn"},         {"bksp", "Backspace"},    {"bs", "Backspace"},
    {"back", "Backspace"},    {"arrowup", "Up"},        {"uparrow", "Up"},        {"cursorup", "Up"},
    {"arrowdown", "Down"},    {"downarrow", "Down"},    {"cursordown", "Down"},   {"arrowleft", "Left"},
    {"leftarrow", "Left"},    {"cursorleft", "Left"},   {"arrowright", "Right"},  {"rightarrow", "Right"},
    {"cursorright", "Right"}, {"pos1", "Home"},
};

// The key name a token stands for, spelt as scripts spell it: the name in
// another case or with marks between its words, one of its other names, or
// the one name (or other name) a letter or two off; empty if none.
std::string_view key_name_for(std::string_view token) {
  const std::string f = folded(token);
  if (f.empty() || f.size() > 16) return {};
  for (const auto& [name, key] : named_keys())
    if (folded(name) == f) return name;
  for (const Alias& alias : aliases)
    if (alias.name == f) return alias.key;
  // A slip: at most one edit in a short word, two in a longer one, and only
  // when one key is nearest (other names of one key count as that key).
  // Other names shorter than 4 letters are too near to everything.
  std::size_t best = f.size() <= 3 ? 1 : 2;
  std::string_view nearest;
  bool unique = false;
  const auto consider = [&](std::string_view name, std::string_view key) {
    const std::size_t d = edit_distance(f, name);
    if (d < best || (d == best && nearest.empty())) {
      best = d;
      nearest = key;
      unique = true;
    } else if (d == best && key != nearest) {
      unique = false;
    }
  };
  for (const auto& [name, key] : named_keys()) consider(folded(name), name);
  for (const Alias& alias : aliases)
    if (alias.name.size() >= 4) consider(alias.name, alias.key);
  return unique ? nearest : std::string_view{};
}

// Whether the token is a script's own token as it stands (the parser's rule
// for anything that is neither text nor a gate).
bool is_key_token(std::string_view token) {
  if (named_keys().contains(token)) return true;
  const auto c = token.empty() ? 0 : static_cast<unsigned char>(token[0]);
  return token.size() == 1 && c > 32 && c < 127;
}

// A token held in quotes other than the script's: 'x', `x`, or the curved
// quotes a word processor makes (“x”, ‘x’); the text inside, or nothing.
std::optional<std::string_view> in_other_quotes(std::string_view token) {
  static constexpr std::string_view pairs[][2] = {
      {"'", "'"},
      {"`", "`"},
      {"`", "'"},
      {"\xe2\x80\x9c", "\xe2\x80\x9d"},
      {"\xe2\x80\x98", "\xe2\x80\x99"},
      {"\xe2\x80\x9e", "\xe2\x80\x9c"},
      {"\xe2\x80\x9d", "\xe2\x80\x9d"},
  };
  for (const auto& [open, close] : pairs)
    if (token.size() >= open.size() + close.size() && token.starts_with(open) && token.ends_with(close))
      return token.substr(open.size(), token.size() - open.size() - close.size());
  return std::nullopt;
}

// Ctrl, Alt and Shift combinations, as people write them ("Ctrl+S",
// "ctrl-s", "Alt+Enter", "Ctrl+Shift+H", "^S"), and the key names alone.
struct Combination {
  bool ctrl = false, alt = false, shift = false, other = false;  // other: Meta, Super, Cmd
  std::string_view key;  // what follows the modifiers; empty for a modifier alone
};

std::optional<Combination> combination(std::string_view token) {
  static constexpr std::string_view ctrl[] = {"ctrl", "control", "ctl", "strg"};
  static constexpr std::string_view alt[] = {"alt", "altgr", "option"};
  static constexpr std::string_view shift[] = {"shift"};
  static constexpr std::string_view other[] = {"meta", "super", "win", "windows", "cmd", "command"};
  const auto one_of = [](std::string_view word, const auto& names) {
    const std::string f = folded(word);
    return std::find(std::begin(names), std::end(names), f) != std::end(names);
  };
  Combination c;
  if (token.size() == 2 && token[0] == '^' && std::isalpha(static_cast<unsigned char>(token[1]))) {
    c.ctrl = true;
    c.key = token.substr(1);
    return c;
  }
  bool any = false;
  for (;;) {
    // The modifier's word, then + or - and more; or the modifier alone.
    const std::size_t mark = token.find_first_of("+-", 1);
    const std::string_view word = token.substr(0, mark);
    const bool is_ctrl = one_of(word, ctrl), is_alt = one_of(word, alt), is_shift = one_of(word, shift),
               is_other = one_of(word, other);
    if (!is_ctrl && !is_alt && !is_shift && !is_other) break;
    c.ctrl |= is_ctrl;
    c.alt |= is_alt;
    c.shift |= is_shift;
    c.other |= is_other;
    any = true;
    if (mark == std::string_view::npos || mark + 1 >= token.size()) {
      token = {};
      break;
    }
    token = token.substr(mark + 1);
  }
  if (!any) return std::nullopt;
  c.key = token;
  return c;
}

// The hint for a combination, or for a key the window keeps; empty if the
// token is neither.
std::string combination_hint(std::string_view token) {
  static const std::string window_keys = "; window keys belong to the window, not to a key script";
  static const std::string no_combinations =
      "; a key script names keys as the program takes them, with no Ctrl, Alt or Shift held";
  if (folded(token) == "pause" || folded(token) == "break") return window_keys;
  const auto c = combination(token);
  if (!c) return "";
  if (c->key.empty())
    return "; Ctrl, Alt and Shift are no keys of their own in a key script (a capital is typed text, as \"A\")";
  const auto first = static_cast<unsigned char>(c->key[0]);
  const std::string key = c->key.size() == 1 ? std::string(1, static_cast<char>(std::tolower(first))) : folded(c->key);
  // The window's own: Ctrl with P, -, =, +, 0, S, H, Z, Y or L (Shift or
  // not), Alt+Enter.
  const bool window_ctrl = key == "p" || key == "-" || key == "=" || key == "+" || key == "0" || key == "s" ||
                           key == "h" || key == "z" || key == "y" || key == "l" || key == "minus" || key == "equals" ||
                           key == "plus";
  if (!c->other && ((c->ctrl && !c->alt && window_ctrl) || (c->alt && !c->ctrl && key_name_for(c->key) == "Enter")))
    return window_keys;
  const bool letter = c->key.size() == 1 && std::isalpha(first);
  const bool only_shift = c->shift && !c->ctrl && !c->alt && !c->other;
  const bool only_ctrl = c->ctrl && !c->alt && !c->shift && !c->other;
  if (letter && only_shift)
    return "; did you mean " + quoted(std::string(1, static_cast<char>(std::toupper(first)))) + "?";
  if (letter && only_ctrl) {
    // The control byte the key makes: Ctrl+A is 1, Ctrl+Z 26.
    const int byte = std::tolower(first) - 'a' + 1;
    static const char hex[] = "0123456789abcdef";
    return std::string("; did you mean \"\\x") + hex[byte >> 4] + hex[byte & 15] +
           "\"? (a key script holds no Ctrl, Alt or Shift; a control byte is typed text)";
  }
  return no_combinations;
}

// What the writer of an unknown token may have meant, as a script that the
// parser takes and that differs from the token; empty if nothing is near.
std::string meant_script(std::string_view token) {
  if (const auto inner = in_other_quotes(token); inner && inner->size() <= shown_characters) return quoted(*inner);
  // Keys run together with commas or semicolons: each one as it would be
  // on its own, blanks between.
  if (token.find_first_of(",;") != std::string_view::npos && token.size() <= 200) {
    std::string script;
    bool a_name = false;
    for (std::size_t from = 0; from <= token.size();) {
      const std::size_t to = std::min(token.find_first_of(",;", from), token.size());
      const std::string_view part = token.substr(from, to - from);
      from = to + 1;
      if (part.empty()) continue;
      std::string_view meant = is_key_token(part) ? part : key_name_for(part);
      if (meant.empty()) return "";
      a_name |= part.size() > 1;
      script += (script.empty() ? "" : " ") + std::string(meant);
    }
    // Digits and commas ("1,5") are more likely typed text than keys.
    if (a_name && !script.empty()) return script;
    return "";
  }
  return std::string(key_name_for(token));
}

// The hint that follows "unknown key TOKEN in key script": what the token
// stands for, or why it is no key of a script, and the rules.
std::string hint_for(std::string_view token) {
  const std::string rules = " (key names are case-sensitive; text is typed in double quotes, as in \"abc\")";
  if (std::string hint = combination_hint(token); !hint.empty()) return hint;
  if (const std::string meant = meant_script(token); !meant.empty() && meant != token)
    return "; did you mean " + meant + "?";
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (token.size() > 1 && (token[0] == 'F' || token[0] == 'f') && std::all_of(token.begin() + 1, token.end(), digit))
    return "; the function keys are F1 to F12";
  // Printable characters with no key near: the same as typed text.
  const auto printable = [](char c) { return c > 32 && c < 127 && c != '"' && c != '\\'; };
  if (std::all_of(token.begin(), token.end(), printable) && token.size() <= shown_characters)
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
