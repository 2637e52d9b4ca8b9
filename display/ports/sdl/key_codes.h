// SDL's scancodes as the PC scan codes the port reports. Plain numbers in
// and out, so that the table can be tested without SDL: the scancodes are
// SDL's (USB usage ids, fixed by its ABI; sdl_window.cpp checks them
// against SDL's own constants).
#pragma once

#include "display/scan_codes.h"

namespace display::sdl_keys {

namespace sdl_scancode {
inline constexpr int letter_h = 11, letter_l = 15, letter_p = 19, letter_s = 22, letter_y = 28, letter_z = 29;
inline constexpr int digit_0 = 39, enter = 40, escape = 41, backspace = 42, tab = 43, minus = 45, equals = 46;
inline constexpr int f1 = 58, f10 = 67, f11 = 68, f12 = 69;
inline constexpr int pause = 72, insert = 73, home = 74, page_up = 75, del = 76, end = 77, page_down = 78;
inline constexpr int right = 79, left = 80, down = 81, up = 82;
inline constexpr int keypad_minus = 86, keypad_plus = 87, keypad_enter = 88;
inline constexpr int keypad_1 = 89, keypad_9 = 97, keypad_0 = 98, keypad_period = 99;
}  // namespace sdl_scancode

// The PC scan code of an SDL scancode, or 0 for a key with none.
inline int pc_key_of(int scancode) {
  namespace sdl = sdl_scancode;
  // F1 to F10 are consecutive in both.
  if (scancode >= sdl::f1 && scancode <= sdl::f10) return pc_key::f1 + (scancode - sdl::f1);
  // SDL's keypad 1 to 9, 0 and the point, in the order of their scancodes.
  static constexpr int keypad[] = {pc_key::keypad_1, pc_key::keypad_2, pc_key::keypad_3,     pc_key::keypad_4,
                                   pc_key::keypad_5, pc_key::keypad_6, pc_key::keypad_7,     pc_key::keypad_8,
                                   pc_key::keypad_9, pc_key::keypad_0, pc_key::keypad_period};
  if (scancode >= sdl::keypad_1 && scancode <= sdl::keypad_period) return keypad[scancode - sdl::keypad_1];
  switch (scancode) {
    case sdl::letter_h: return pc_key::letter_h;
    case sdl::letter_l: return pc_key::letter_l;
    case sdl::letter_p: return pc_key::letter_p;
    case sdl::letter_s: return pc_key::letter_s;
    case sdl::letter_y: return pc_key::letter_y;
    case sdl::letter_z: return pc_key::letter_z;
    case sdl::digit_0: return pc_key::digit_0;
    case sdl::enter: return pc_key::enter;
    case sdl::escape: return pc_key::escape;
    case sdl::backspace: return pc_key::backspace;
    case sdl::tab: return pc_key::tab;
    case sdl::minus: return pc_key::minus;
    case sdl::equals: return pc_key::equals;
    case sdl::f11: return pc_key::f11;
    case sdl::f12: return pc_key::f12;
    case sdl::pause: return pc_key::pause;
    case sdl::insert: return pc_key::insert;
    case sdl::home: return pc_key::home;
    case sdl::page_up: return pc_key::page_up;
    case sdl::del: return pc_key::del;
    case sdl::end: return pc_key::end;
    case sdl::page_down: return pc_key::page_down;
    case sdl::right: return pc_key::right;
    case sdl::left: return pc_key::left;
    case sdl::down: return pc_key::down;
    case sdl::up: return pc_key::up;
    case sdl::keypad_minus: return pc_key::keypad_minus;
    case sdl::keypad_plus: return pc_key::keypad_plus;
    case sdl::keypad_enter: return pc_key::keypad_enter;
    default: return 0;
  }
}

}  // namespace display::sdl_keys
