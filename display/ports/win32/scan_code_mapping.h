// Windows key events in the terms of key_mapping.h. A key message's lParam
// carries the key's PC scan code (bits 16-23) and whether it is one of the
// extended keys (bit 24: the cursor and editing block, the keypad's Enter);
// this turns that pair into the scancode that key_mapping's tables take, so
// that a key means in this window what it means in the SDL one. Plain
// numbers in and out: testable without Windows.
#pragma once

#include "display/ports/key_mapping.h"

namespace display::win32_keys {

// The scan code and the extended bit of a key message's lParam.
struct PcKey {
  int scan = 0;
  bool extended = false;
};

inline PcKey pc_key_of(long long l_param) {
  return {static_cast<int>((l_param >> 16) & 0xFF), ((l_param >> 24) & 1) != 0};
}

// The scancode of key_mapping for a PC key, or 0 for a key it has no use for.
inline int scancode_of(PcKey key) {
  namespace sc = key_mapping::sdl_scancode;
  if (key.extended) {
    switch (key.scan) {
      case 0x1C: return sc::keypad_enter;
      case 0x52: return sc::insert;
      case 0x47: return sc::home;
      case 0x49: return sc::page_up;
      case 0x53: return sc::del;
      case 0x4F: return sc::end;
      case 0x51: return sc::page_down;
      case 0x4D: return sc::right;
      case 0x4B: return sc::left;
      case 0x50: return sc::down;
      case 0x48: return sc::up;
      default: return 0;
    }
  }
  // F1 to F10 are consecutive in both.
  if (key.scan >= 0x3B && key.scan <= 0x44) return sc::f1 + (key.scan - 0x3B);
  switch (key.scan) {
    case 0x1C: return sc::enter;
    case 0x01: return sc::escape;
    case 0x0E: return sc::backspace;
    case 0x0F: return sc::tab;
    case 0x57: return sc::f11;
    case 0x58: return sc::f12;
    // The keypad without the extended bit: its digits and its point.
    case 0x4F: return sc::keypad_1;
    case 0x50: return sc::keypad_1 + 1;
    case 0x51: return sc::keypad_1 + 2;
    case 0x4B: return sc::keypad_1 + 3;
    case 0x4C: return sc::keypad_1 + 4;
    case 0x4D: return sc::keypad_1 + 5;
    case 0x47: return sc::keypad_1 + 6;
    case 0x48: return sc::keypad_1 + 7;
    case 0x49: return sc::keypad_9;
    case 0x52: return sc::keypad_0;
    case 0x53: return sc::keypad_period;
    case 0x4A: return sc::keypad_minus;
    case 0x4E: return sc::keypad_plus;
    // The keys of the window's own combinations, by their place on the
    // keyboard as SDL names them (whatever the layout types there).
    case 0x23: return sc::letter_h;
    case 0x2C: return sc::letter_z;
    case 0x15: return sc::letter_y;
    case 0x26: return sc::letter_l;
    case 0x19: return sc::letter_p;
    case 0x1F: return sc::letter_s;
    case 0x0B: return sc::digit_0;
    case 0x0C: return sc::minus;
    case 0x0D: return sc::equals;
    default: return 0;
  }
}

}  // namespace display::win32_keys
