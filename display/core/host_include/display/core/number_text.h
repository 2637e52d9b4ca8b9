// Numbers as text: as print_number and print_formatted print them, and
// read_number's parse.
#pragma once

#include <string>
#include <string_view>

namespace display {

std::string number_text(float value);
std::string number_text(double value);
std::string formatted_text(std::string_view picture, double value);
// Returns false when the number overflows the double range.
bool parse_number(std::string_view line, double& value);

}  // namespace display
