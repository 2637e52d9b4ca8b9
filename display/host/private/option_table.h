// The options every program takes, once: the parser (options.cpp) and
// --help (help.cpp) are both made from this table.
// Internal to the host.
#pragma once

#include <span>
#include <string>

#include "display/host/options.h"

namespace display::detail {

struct OptionEntry {
  const char* name;
  const char* alias;  // another name for it, or null
  // The value's word in --help (FILE, N), or null for an option that takes
  // no value; and what a missing value is called in the message.
  const char* value;
  const char* missing;
  // A flag sets its member; an option with a value hands it to `set`, which
  // says what is wrong with it (false, and the message).
  bool Options::* flag;
  bool (*set)(Options& options, const std::string& value, std::string& error);
  // Its lines in --help, as they stand beside or under the option.
  const char* help;
};

std::span<const OptionEntry> option_table();

}  // namespace display::detail
