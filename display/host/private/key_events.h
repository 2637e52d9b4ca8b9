// The keyboard as the window takes it: the presses a port reports (PC scan
// codes, with the modifiers held) and the text typed become the program's
// key strings and the window's own keys. Characters come from the text
// (which honours Shift, Caps Lock and the keyboard layout); presses give
// the keys that type no character. Internal to the host.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "display/key_string.h"
#include "display/ports/port.h"

namespace display::detail {

// The keys the window keeps for itself; no program receives them. Ctrl
// combinations give a program nothing and Pause is no key of theirs, so
// these take nothing from it; Enter with Alt held is no longer an Enter.
// Back and forward run the program again to the picture before or after
// the one shown; share copies the session's keys.
enum class WindowKey { none, pause, slower, faster, full_speed, fullscreen, save_screen, help, back, forward, share };

// The window's own key a press of `code` (pc_key) is, or none.
WindowKey window_key(int code, bool ctrl, bool alt, bool shift = false);

// The key string of a press of `code` (pc_key), or an empty one for keys
// that arrive as text (or mean nothing here). With Num Lock off the keypad
// digits are the cursor and editing keys printed on them; with it on they
// type digits.
KeyString key_for_code(int code, bool num_lock);

// Typed text: each printable ASCII character is one key; anything else
// (bytes of other UTF-8 characters, controls) is dropped.
void keys_for_text(std::string_view text, std::deque<KeyString>& keys);

class KeyEvents {
 public:
  // A port's key events, in the order they came, as the program's keys
  // and the window's own keys (each list in that order).
  void take(const std::vector<KeyInput>& inputs, std::deque<KeyString>& keys, std::vector<WindowKey>& window);

 private:
  // The last press was taken as a key (the window's own, or one of the
  // program's that types no character): the text that follows it is its
  // own (Ctrl+- types "-") and is dropped with it.
  bool drop_text_ = false;
};

}  // namespace display::detail
