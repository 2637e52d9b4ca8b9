// A browser key event's `code` (the key's place on the keyboard, whatever
// the layout) as the PC scan code the port reports. Plain strings and
// numbers: testable without a browser.
#pragma once

#include <string_view>

#include "display/scan_codes.h"

namespace display::browser_keys {

// The PC scan code of a key event's `code`, or 0 for a key with none.
inline int pc_key_of(std::string_view code) {
  struct Named {
    std::string_view code;
    int key;
  };
  static constexpr Named named[] = {
      {"Escape", pc_key::escape},
      {"Digit0", pc_key::digit_0},
      {"Minus", pc_key::minus},
      {"Equal", pc_key::equals},
      {"Backspace", pc_key::backspace},
      {"Tab", pc_key::tab},
      {"KeyY", pc_key::letter_y},
      {"KeyP", pc_key::letter_p},
      {"Enter", pc_key::enter},
      {"KeyS", pc_key::letter_s},
      {"KeyH", pc_key::letter_h},
      {"KeyL", pc_key::letter_l},
      {"KeyZ", pc_key::letter_z},
      {"F10", pc_key::f10},
      {"F11", pc_key::f11},
      {"F12", pc_key::f12},
      {"NumpadSubtract", pc_key::keypad_minus},
      {"NumpadAdd", pc_key::keypad_plus},
      {"Numpad0", pc_key::keypad_0},
      {"NumpadDecimal", pc_key::keypad_period},
      {"NumpadEnter", pc_key::keypad_enter},
      {"Home", pc_key::home},
      {"ArrowUp", pc_key::up},
      {"PageUp", pc_key::page_up},
      {"ArrowLeft", pc_key::left},
      {"ArrowRight", pc_key::right},
      {"End", pc_key::end},
      {"ArrowDown", pc_key::down},
      {"PageDown", pc_key::page_down},
      {"Insert", pc_key::insert},
      {"Delete", pc_key::del},
      {"Pause", pc_key::pause},
  };
  for (const Named& n : named)
    if (n.code == code) return n.key;
  // F1..F9 and Numpad1..Numpad9: a name and one digit.
  if (code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') return pc_key::f1 + (code[1] - '1');
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '1' && code[6] <= '9') {
    static constexpr int keypad[] = {pc_key::keypad_1, pc_key::keypad_2, pc_key::keypad_3,
                                     pc_key::keypad_4, pc_key::keypad_5, pc_key::keypad_6,
                                     pc_key::keypad_7, pc_key::keypad_8, pc_key::keypad_9};
    return keypad[code[6] - '1'];
  }
  return 0;
}

}  // namespace display::browser_keys
