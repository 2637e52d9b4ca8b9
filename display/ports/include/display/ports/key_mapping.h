// Window key events to key strings. Plain numbers in, key strings out, so
// that the tables can be tested without a display: the scancodes are SDL's
// (USB usage ids, fixed by its ABI; sdl_window.cpp checks them against SDL).
//
// Characters come from text input (which honours Shift, Caps Lock and the
// keyboard layout); key presses give the keys that type no character.
#pragma once

#include <deque>
#include <string_view>

#include "display/key_string.h"

namespace display::key_mapping {

namespace sdl_scancode {
inline constexpr int enter = 40, escape = 41, backspace = 42, tab = 43;
inline constexpr int f1 = 58, f10 = 67, f11 = 68, f12 = 69;
inline constexpr int insert = 73, home = 74, page_up = 75, del = 76, end = 77, page_down = 78;
inline constexpr int right = 79, left = 80, down = 81, up = 82;
inline constexpr int keypad_enter = 88;
inline constexpr int keypad_1 = 89, keypad_9 = 97, keypad_0 = 98, keypad_period = 99;
inline constexpr int letter_h = 11, letter_l = 15, letter_p = 19, letter_s = 22, letter_y = 28, letter_z = 29;
inline constexpr int digit_0 = 39, minus = 45, equals = 46;
inline constexpr int pause = 72, keypad_minus = 86, keypad_plus = 87;
}  // namespace sdl_scancode

// The keys the window keeps for itself; no program receives them. Ctrl
// combinations give a program nothing and Pause is no key of theirs, so
// these take nothing from it; Enter with Alt held is no longer an Enter.
// Back and forward run the program again to the picture before or after
// the one shown; share copies the session's keys.
enum class WindowKey { none, pause, slower, faster, full_speed, fullscreen, save_screen, help, back, forward, share };

inline WindowKey window_key(int code, bool ctrl, bool alt, bool shift = false) {
  namespace sdl = sdl_scancode;
  if (code == sdl::pause) return WindowKey::pause;
  if (alt && !ctrl && (code == sdl::enter || code == sdl::keypad_enter)) return WindowKey::fullscreen;
  // Ctrl with Alt is AltGr on many layouts, which types characters.
  if (!ctrl || alt) return WindowKey::none;
  switch (code) {
    case sdl::letter_p: return WindowKey::pause;
    case sdl::minus:
    case sdl::keypad_minus: return WindowKey::slower;
    case sdl::equals:
    case sdl::keypad_plus: return WindowKey::faster;
    case sdl::digit_0:
    case sdl::keypad_0: return WindowKey::full_speed;
    case sdl::letter_s: return WindowKey::save_screen;
    case sdl::letter_h: return WindowKey::help;
    case sdl::letter_z: return shift ? WindowKey::forward : WindowKey::back;
    case sdl::letter_y: return WindowKey::forward;
    case sdl::letter_l: return WindowKey::share;
    default: return WindowKey::none;
  }
}

// The key string of a key press, or an empty one for keys that arrive as
// text (or mean nothing here). With Num Lock off the keypad digits are the
// cursor and editing keys printed on them; with it on they type digits.
inline KeyString key_for_scancode(int code, bool num_lock) {
  namespace sdl = sdl_scancode;
  namespace pc = scan_code;
  // F1 to F10 are consecutive in both.
  if (code >= sdl::f1 && code <= sdl::f10) return KeyString::scan(pc::f1 + (code - sdl::f1));
  switch (code) {
    case sdl::f11: return KeyString::scan(pc::f11);
    case sdl::f12: return KeyString::scan(pc::f12);
    case sdl::up: return KeyString::scan(pc::up);
    case sdl::left: return KeyString::scan(pc::left);
    case sdl::right: return KeyString::scan(pc::right);
    case sdl::down: return KeyString::scan(pc::down);
    case sdl::home: return KeyString::scan(pc::home);
    case sdl::end: return KeyString::scan(pc::end);
    case sdl::page_up: return KeyString::scan(pc::page_up);
    case sdl::page_down: return KeyString::scan(pc::page_down);
    case sdl::insert: return KeyString::scan(pc::insert);
    case sdl::del: return KeyString::scan(pc::del);
    case sdl::enter:
    case sdl::keypad_enter: return KeyString::ordinary(char_code::enter);
    case sdl::escape: return KeyString::ordinary(char_code::escape);
    case sdl::backspace: return KeyString::ordinary(char_code::backspace);
    case sdl::tab: return KeyString::ordinary(char_code::tab);
    default: break;
  }
  if (num_lock) return {};
  // Keypad 1..9, 0 and the point, in the order of their scancodes (5 is
  // no key here).
  static constexpr int keypad_scan[] = {pc::end,  pc::down, pc::page_down, pc::left,   0,      pc::right,
                                        pc::home, pc::up,   pc::page_up,   pc::insert, pc::del};
  if (code >= sdl::keypad_1 && code <= sdl::keypad_period) {
    const int scan = keypad_scan[code - sdl::keypad_1];
    if (scan != 0) return KeyString::scan(scan);
  }
  return {};
}

// The scancode of a browser key event's `code` (the key's place on the
// keyboard, whatever the layout), for the keys that key_for_scancode and
// window_key know; 0 for any other. Browsers name the keys by the same USB
// usage ids.
inline int scancode_for_dom_code(std::string_view code) {
  namespace sc = sdl_scancode;
  struct Named {
    std::string_view code;
    int scancode;
  };
  static constexpr Named named[] = {
      {"Enter", sc::enter},
      {"Escape", sc::escape},
      {"Backspace", sc::backspace},
      {"Tab", sc::tab},
      {"F11", sc::f11},
      {"F12", sc::f12},
      {"Insert", sc::insert},
      {"Home", sc::home},
      {"PageUp", sc::page_up},
      {"Delete", sc::del},
      {"End", sc::end},
      {"PageDown", sc::page_down},
      {"ArrowRight", sc::right},
      {"ArrowLeft", sc::left},
      {"ArrowDown", sc::down},
      {"ArrowUp", sc::up},
      {"NumpadEnter", sc::keypad_enter},
      {"Numpad0", sc::keypad_0},
      {"NumpadDecimal", sc::keypad_period},
      // The window's own keys, with Control (Pause alone).
      {"Pause", sc::pause},
      {"KeyP", sc::letter_p},
      {"KeyS", sc::letter_s},
      {"KeyH", sc::letter_h},
      {"KeyZ", sc::letter_z},
      {"KeyY", sc::letter_y},
      {"KeyL", sc::letter_l},
      {"Minus", sc::minus},
      {"Equal", sc::equals},
      {"Digit0", sc::digit_0},
      {"NumpadSubtract", sc::keypad_minus},
      {"NumpadAdd", sc::keypad_plus},
  };
  for (const Named& n : named)
    if (n.code == code) return n.scancode;
  // F1..F10 and Numpad1..Numpad9: a name and one digit (F10: two).
  if (code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') return sc::f1 + (code[1] - '1');
  if (code == "F10") return sc::f10;
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '1' && code[6] <= '9')
    return sc::keypad_1 + (code[6] - '1');
  return 0;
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
