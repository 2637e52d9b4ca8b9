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

std::string shown_value(std::string_view value);

}  // namespace display
