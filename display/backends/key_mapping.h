// Window key events to key strings. Plain numbers in, key strings out, so
// that the tables can be tested without a display: the scancodes are SDL's
// (USB usage ids, fixed by its ABI; sdl_window.cpp checks them against SDL).
//
// Characters come from text input (which honours Shift, Caps Lock and the
// keyboard layout); key presses give the keys that type no character.
#pragma once

#include <deque>
#include <string_view>

#include "display/console.h"

namespace display::key_mapping {

namespace scancode {
inline constexpr int enter = 40, escape = 41, backspace = 42, tab = 43;
inline constexpr int f1 = 58, f10 = 67, f11 = 68, f12 = 69;
inline constexpr int insert = 73, home = 74, page_up = 75, del = 76, end = 77, page_down = 78;
inline constexpr int right = 79, left = 80, down = 81, up = 82;
inline constexpr int keypad_enter = 88;
inline constexpr int keypad_1 = 89, keypad_9 = 97, keypad_0 = 98, keypad_period = 99;
}  // namespace scancode

// The key string of a key press, or an empty one for keys that arrive as
// text (or mean nothing here). With Num Lock off the keypad digits are the
// cursor and editing keys printed on them; with it on they type digits.
inline KeyString key_for_scancode(int code, bool num_lock) {
  namespace sc = scancode;
  if (code >= sc::f1 && code <= sc::f10) return KeyString::scan(59 + (code - sc::f1));
  switch (code) {
    case sc::f11: return KeyString::scan(133);
    case sc::f12: return KeyString::scan(134);
    case sc::up: return KeyString::scan(72);
    case sc::left: return KeyString::scan(75);
    case sc::right: return KeyString::scan(77);
    case sc::down: return KeyString::scan(80);
    case sc::home: return KeyString::scan(71);
    case sc::end: return KeyString::scan(79);
    case sc::page_up: return KeyString::scan(73);
    case sc::page_down: return KeyString::scan(81);
    case sc::insert: return KeyString::scan(82);
    case sc::del: return KeyString::scan(83);
    case sc::enter:
    case sc::keypad_enter: return KeyString::ordinary(13);
    case sc::escape: return KeyString::ordinary(27);
    case sc::backspace: return KeyString::ordinary(8);
    case sc::tab: return KeyString::ordinary(9);
    default: break;
  }
  if (num_lock) return {};
  // Keypad 1..9, 0 and the point, in the order of their scancodes: the
  // scan codes of End, Down, PgDn, Left, (5: none), Right, Home, Up, PgUp,
  // Ins and Del.
  static constexpr int keypad_scan[] = {79, 80, 81, 75, 0, 77, 71, 72, 73, 82, 83};
  if (code >= sc::keypad_1 && code <= sc::keypad_period) {
    const int scan = keypad_scan[code - sc::keypad_1];
    if (scan != 0) return KeyString::scan(scan);
  }
  return {};
}

// Typed text: each printable ASCII character is one key; anything else
// (bytes of other UTF-8 characters, controls) is dropped.
inline void keys_for_text(std::string_view text, std::deque<KeyString>& keys) {
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code <= 126) keys.push_back(KeyString::ordinary(code));
  }
}

}  // namespace display::key_mapping
