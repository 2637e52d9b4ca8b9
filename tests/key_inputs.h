// The key events a port hands over, for tests that stand in for a port:
// keys typed as a keyboard types them (a press, then the character as
// text, or the press alone for a key that types none), and the presses of
// the window's own keys.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "display/key_string.h"
#include "display/ports/port.h"

namespace testing_support {

inline display::KeyInput pressed(int code, bool ctrl = false, bool shift = false) {
  display::KeyInput input;
  input.code = code;
  input.ctrl = ctrl;
  input.shift = shift;
  return input;
}

// The PC scan code of the key that gives a key string typing no character.
inline int pc_key_for(const display::KeyString& key) {
  namespace pc = display::pc_key;
  namespace scan = display::scan_code;
  switch (key.extended() ? 256 + key.scan_code() : key.code()) {
    case display::char_code::enter: return pc::enter;
    case display::char_code::escape: return pc::escape;
    case display::char_code::backspace: return pc::backspace;
    case display::char_code::tab: return pc::tab;
    case 256 + scan::f11: return pc::f11;
    case 256 + scan::f12: return pc::f12;
    default: break;
  }
  // F1 to F10 have the same numbers in both; the cursor and editing keys
  // are the extended keys of the same numbers.
  return key.scan_code() <= scan::f10 ? key.scan_code() : pc::extended | key.scan_code();
}

// The key events of keys typed, in order: printable characters as a press
// of a key without a PC scan code (a letter, a digit) and their text.
inline std::vector<display::KeyInput> typed(const std::deque<display::KeyString>& keys) {
  std::vector<display::KeyInput> inputs;
  for (const display::KeyString& key : keys) {
    if (!key.extended() && key.code() >= 32 && key.code() <= 126) {
      inputs.push_back(pressed(0));
      inputs.push_back(display::KeyInput::typed(std::string(1, static_cast<char>(key.code()))));
    } else {
      inputs.push_back(pressed(pc_key_for(key)));
    }
  }
  return inputs;
}

}  // namespace testing_support
