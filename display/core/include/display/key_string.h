// What the keyboard hands a program: the key string poll_key returns.
#pragma once

#include "display/scan_codes.h"

namespace display {

// What poll_key returns: empty, one character, or an extended key (a zero
// character followed by the PC scan code).
struct KeyString {
  int length = 0;
  unsigned char chars[2] = {0, 0};

  bool empty() const { return length == 0; }
  bool extended() const { return length == 2; }
  int scan_code() const { return extended() ? chars[1] : 0; }
  int code() const { return length == 1 ? chars[0] : 0; }
  bool operator==(const KeyString&) const = default;

  static KeyString ordinary(int code) { return {1, {static_cast<unsigned char>(code), 0}}; }
  static KeyString scan(int code) { return {2, {0, static_cast<unsigned char>(code)}}; }
};

}  // namespace display
