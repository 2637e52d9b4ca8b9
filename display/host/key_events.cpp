/*
 * Translates key presses and text from the window into key strings for the program and commands
 * for the window itself. KeyEvents::take() asks window_key() first, so a command never reaches the
 * program as a key; other presses go through key_for_code(), and printable characters come as text
 * through keys_for_text(). The member drop_text_ joins the two ways: a press that was already used
 * sets it, so the text event after it is not typed as well. It outlives a call, so that text may
 * come in the next batch.
 */
#include "private/key_events.h"

namespace display::detail {

WindowKey window_key(int code, bool ctrl, bool alt, bool shift) {
  // Tested before the modifiers, so Pause works with any of them held.
  if (code == pc_key::pause) return WindowKey::pause;
  if (alt && !ctrl && (code == pc_key::enter || code == pc_key::keypad_enter)) return WindowKey::fullscreen;
  // Ctrl with Alt is AltGr on many layouts, which types characters.
  if (!ctrl || alt) return WindowKey::none;
  switch (code) {
    case pc_key::letter_p: return WindowKey::pause;
    case pc_key::minus:
    case pc_key::keypad_minus: return WindowKey::slower;
    case pc_key::equals:
    case pc_key::keypad_plus: return WindowKey::faster;
    case pc_key::digit_0:
    case pc_key::keypad_0: return WindowKey::full_speed;
    case pc_key::letter_s: return WindowKey::save_screen;
    case pc_key::letter_h: return WindowKey::help;
    case pc_key::letter_z: return shift ? WindowKey::forward : WindowKey::back;
    case pc_key::letter_y: return WindowKey::forward;
    case pc_key::letter_l: return WindowKey::share;
    default: return WindowKey::none;
  }
}

// Letters, digits and other characters give an empty key here, which makes take() leave them to
// the text event.
KeyString key_for_code(int code, bool num_lock) {
  // F1 to F10 are consecutive in both.
  if (code >= pc_key::f1 && code <= pc_key::f10) return KeyString::scan(scan_code::f1 + (code - pc_key::f1));
  switch (code) {
    case pc_key::f11: return KeyString::scan(scan_code::f11);
    case pc_key::f12: return KeyString::scan(scan_code::f12);
    case pc_key::up: return KeyString::scan(scan_code::up);
    case pc_key::left: return KeyString::scan(scan_code::left);
    case pc_key::right: return KeyString::scan(scan_code::right);
    case pc_key::down: return KeyString::scan(scan_code::down);
    case pc_key::home: return KeyString::scan(scan_code::home);
    case pc_key::end: return KeyString::scan(scan_code::end);
    case pc_key::page_up: return KeyString::scan(scan_code::page_up);
    case pc_key::page_down: return KeyString::scan(scan_code::page_down);
    case pc_key::insert: return KeyString::scan(scan_code::insert);
    case pc_key::del: return KeyString::scan(scan_code::del);
    case pc_key::enter:
    case pc_key::keypad_enter: return KeyString::ordinary(char_code::enter);
    case pc_key::escape: return KeyString::ordinary(char_code::escape);
    case pc_key::backspace: return KeyString::ordinary(char_code::backspace);
    case pc_key::tab: return KeyString::ordinary(char_code::tab);
    default: break;
  }
  // With Num Lock on, the keypad's characters are left to the text event too.
  if (num_lock) return {};
  // The keypad's digits and its point (5 is no key here).
  switch (code) {
    case pc_key::keypad_7: return KeyString::scan(scan_code::home);
    case pc_key::keypad_8: return KeyString::scan(scan_code::up);
    case pc_key::keypad_9: return KeyString::scan(scan_code::page_up);
    case pc_key::keypad_4: return KeyString::scan(scan_code::left);
    case pc_key::keypad_6: return KeyString::scan(scan_code::right);
    case pc_key::keypad_1: return KeyString::scan(scan_code::end);
    case pc_key::keypad_2: return KeyString::scan(scan_code::down);
    case pc_key::keypad_3: return KeyString::scan(scan_code::page_down);
    case pc_key::keypad_0: return KeyString::scan(scan_code::insert);
    case pc_key::keypad_period: return KeyString::scan(scan_code::del);
    default: return {};
  }
}

void keys_for_text(std::string_view text, std::deque<KeyString>& keys) {
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    // Only printable ASCII passes. The cast above makes bytes over 127 positive, so a UTF-8
    // character is dropped whole: é comes as 195 and 169, and neither is typed.
    if (code >= 32 && code <= 126) keys.push_back(KeyString::ordinary(code));
  }
}

void KeyEvents::take(const std::vector<KeyInput>& inputs, std::deque<KeyString>& keys, std::vector<WindowKey>& window) {
  for (const KeyInput& input : inputs) {
    if (input.type == KeyInput::Type::text) {
      if (!drop_text_) keys_for_text(input.text, keys);
      // A press drops one text event at most; further text without a press before it is typed.
      drop_text_ = false;
      continue;
    }
    const WindowKey own = window_key(input.code, input.ctrl, input.alt, input.shift);
    if (own != WindowKey::none) {
      // Set for repeats as well, so holding Ctrl+P neither toggles again nor types a p.
      drop_text_ = true;
      // Held down, only the pace keys repeat.
      if (!input.repeat || own == WindowKey::slower || own == WindowKey::faster) window.push_back(own);
      continue;
    }
    const KeyString key = key_for_code(input.code, input.num_lock);
    // A press without a key of its own clears the flag, so a leftover from an earlier press cannot
    // swallow this one's text.
    drop_text_ = !key.empty();
    if (!key.empty()) keys.push_back(key);
  }
}

}  // namespace display::detail
