// A value the user gave (an option's value, an environment variable, a file
// name) as a message shows it: control bytes and DEL as \xNN, so that a
// message stays one line and says nothing to the terminal, other bytes as
// they are (a UTF-8 name stays readable); a value longer than
// shown_value_bytes cut there, at a character's start, with "..." and its
// length in bytes after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace display {

inline constexpr std::size_t shown_value_bytes = 200;

// Inline, so that a window back end loaded as a module of its own shows
// values in the same way.
inline std::string shown_value(std::string_view value) {
  static const char hex[] = "0123456789abcdef";
  std::size_t end = value.size();
  if (end > shown_value_bytes) {
    end = shown_value_bytes;
    // Not inside a character of several bytes: back to where one begins.
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xc0) == 0x80) --end;
  }
  std::string shown;
  for (const char c : value.substr(0, end)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 15];
    } else {
      shown += c;
    }
  }
  if (end < value.size()) shown += "... (" + std::to_string(value.size()) + " bytes)";
  return shown;
}

}  // namespace display
