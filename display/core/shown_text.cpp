/*
 * Turns a value into printable text: control bytes become \x escapes, and a long value is cut
 * short and followed by its full size in bytes.
 */
#include "display/shown_text.h"

namespace display {

std::string shown_value(std::string_view value) {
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
      // High four bits first: a newline, byte 10, becomes \x0a.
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
