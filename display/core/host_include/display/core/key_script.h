// Key scripts: the keys a run takes instead of the keyboard's, each one
// held back until a given call of poll_key, and the rule that ends a run
// whose script has run out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/key_string.h"

namespace display {

// One key of a script, held back until poll_key call number `gate` (0: none).
// A gate is at most largest_gate: at a few nanoseconds a poll, a program
// that keeps polling reaches it in about an hour.
struct ScriptKey {
  KeyString key;
  long long gate = 0;
  bool operator==(const ScriptKey&) const = default;
};
inline constexpr long long largest_gate = 999'999'999'999;
std::optional<std::vector<ScriptKey>> parse_key_script(std::string_view script, std::string& error);
// The script form of one key ("F7", "Enter", "x", "\"\\\"\"", ...).
// Empty for an extended key that has no name in scripts.
std::string key_token(KeyString key);
// What a key recording adds for `key` taken behind `gate`: a blank before
// all but the first key, "@N " where the gate rises past the one written
// last (`written_gate`, from 1: the first poll needs no gate), then the
// key's token. Empty for a key no script can name.
std::string recorded_text(KeyString key, long long gate, long long& written_gate, bool& written_any);

namespace detail {

// Empty polls in a row after which a program whose script has run out ends.
inline constexpr long long idle_poll_limit = 100000;

// The script's answer to the poll just counted: its next key once that
// key's gate has come, no key (an empty one) before; with the script run out,
// headless, no key, and the end of the program after idle_poll_limit empty
// polls in a row. Null when the keyboard answers instead (no script, or a
// window after the script). (A pointer to a key that stays in place: the
// poll hands it on without a stall.)
const KeyString* script_poll();
// The next key for a blocking wait, if the script has one left; headless, a
// script that has run out ends the program. Nothing when the keyboard
// answers instead.
std::optional<KeyString> script_wait();

}  // namespace detail

}  // namespace display
