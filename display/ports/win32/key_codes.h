// Windows key messages as the PC scan codes the port reports. A key
// message's lParam carries the key's scan code (bits 16-23) and whether the
// keyboard sent it after its E0 prefix (bit 24: the cursor and editing
// block, the keypad's Enter), which together are the PC scan code; Pause,
// whose scan code Windows gives as Num Lock's, is known by its virtual key.
// Plain numbers in and out: testable without Windows.
#pragma once

#include "display/scan_codes.h"

namespace display::win32_keys {

// Win32's virtual key of Pause.
inline constexpr unsigned virtual_key_pause = 0x13;

// The PC scan code of a key message, or 0 for a key with none.
inline int pc_key_of(unsigned virtual_key, long long l_param) {
  if (virtual_key == virtual_key_pause) return pc_key::pause;
  const int scan = static_cast<int>((l_param >> 16) & 0xFF);
  const int code = ((l_param >> 24) & 1) != 0 ? pc_key::extended | scan : scan;
  static constexpr int known[] = {pc_key::escape,       pc_key::digit_0,       pc_key::minus,    pc_key::equals,
                                  pc_key::backspace,    pc_key::tab,           pc_key::letter_y, pc_key::letter_p,
                                  pc_key::enter,        pc_key::letter_s,      pc_key::letter_h, pc_key::letter_l,
                                  pc_key::letter_z,     pc_key::keypad_7,      pc_key::keypad_8, pc_key::keypad_9,
                                  pc_key::keypad_minus, pc_key::keypad_4,      pc_key::keypad_5, pc_key::keypad_6,
                                  pc_key::keypad_plus,  pc_key::keypad_1,      pc_key::keypad_2, pc_key::keypad_3,
                                  pc_key::keypad_0,     pc_key::keypad_period, pc_key::f11,      pc_key::f12,
                                  pc_key::keypad_enter, pc_key::home,          pc_key::up,       pc_key::page_up,
                                  pc_key::left,         pc_key::right,         pc_key::end,      pc_key::down,
                                  pc_key::page_down,    pc_key::insert,        pc_key::del};
  if (code >= pc_key::f1 && code <= pc_key::f10) return code;
  for (const int key : known)
    if (key == code) return code;
  return 0;
}

}  // namespace display::win32_keys
