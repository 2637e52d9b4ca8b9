// The page's keys, without a browser: a key event's `code` names the key's
// place on the keyboard; the window's scancode table then gives its key
// string, so the page and the window deliver the same keys.
#include <gtest/gtest.h>

#include <ostream>

#include "display/ports/key_mapping.h"

namespace {

using display::KeyString;
using display::key_mapping::key_for_scancode;
using display::key_mapping::scancode_for_dom_code;
using display::key_mapping::window_key;
using display::key_mapping::WindowKey;

struct DomPress {
  const char* code;  // KeyboardEvent.code, as browsers name the keys
  bool num_lock;
  KeyString key;
  friend void PrintTo(const DomPress& press, std::ostream* os) { *os << press.code; }
};

const DomPress dom_presses[] = {
    {"F1", false, KeyString::scan(59)},
    {"F5", false, KeyString::scan(63)},
    {"F9", false, KeyString::scan(67)},
    {"F10", false, KeyString::scan(68)},  // not F1 followed by a stray 0
    {"F11", false, KeyString::scan(133)},
    {"F12", false, KeyString::scan(134)},
    {"ArrowUp", false, KeyString::scan(72)},
    {"ArrowLeft", false, KeyString::scan(75)},
    {"ArrowRight", false, KeyString::scan(77)},
    {"ArrowDown", false, KeyString::scan(80)},
    {"Home", false, KeyString::scan(71)},
    {"End", false, KeyString::scan(79)},
    {"PageUp", false, KeyString::scan(73)},
    {"PageDown", false, KeyString::scan(81)},
    {"Insert", false, KeyString::scan(82)},
    {"Delete", false, KeyString::scan(83)},
    {"Enter", false, KeyString::ordinary(13)},
    {"NumpadEnter", true, KeyString::ordinary(13)},
    {"Escape", false, KeyString::ordinary(27)},
    {"Backspace", false, KeyString::ordinary(8)},
    {"Tab", false, KeyString::ordinary(9)},
    // The keypad without Num Lock: the keys printed on it; with it, digits
    // that arrive as the event's text.
    {"Numpad7", false, KeyString::scan(71)},
    {"Numpad8", false, KeyString::scan(72)},
    {"Numpad3", false, KeyString::scan(81)},
    {"Numpad0", false, KeyString::scan(82)},
    {"NumpadDecimal", false, KeyString::scan(83)},
    {"Numpad8", true, KeyString{}},
    {"Numpad5", false, KeyString{}},
    // Keys that type characters, and the modifiers, give no key here (the
    // window's keys among them: P, S, H, Z, Y, L, -, =, 0 are text without Control).
    {"KeyA", false, KeyString{}},
    {"Digit1", false, KeyString{}},
    {"KeyS", false, KeyString{}},
    {"KeyZ", false, KeyString{}},
    {"KeyL", false, KeyString{}},
    {"Minus", false, KeyString{}},
    {"Digit0", false, KeyString{}},
    {"Pause", false, KeyString{}},
    {"Space", false, KeyString{}},
    {"ShiftLeft", false, KeyString{}},
    {"F13", false, KeyString{}},
    {"F", false, KeyString{}},
    {"", false, KeyString{}},
};

class BrowserKeyPress : public testing::TestWithParam<DomPress> {};

TEST_P(BrowserKeyPress, GivesTheWindowsKeyString) {
  const DomPress& press = GetParam();
  EXPECT_EQ(key_for_scancode(scancode_for_dom_code(press.code), press.num_lock), press.key);
}

INSTANTIATE_TEST_SUITE_P(Presses, BrowserKeyPress, testing::ValuesIn(dom_presses),
                         [](const testing::TestParamInfo<DomPress>& info) {
                           return std::string(*info.param.code ? info.param.code : "Empty") +
                                  (info.param.num_lock ? "NumLock" : "");
                         });

// The window's own keys as the page meets them: the same meaning as in the
// window, and none without Control (the program's text) or with Alt.
struct DomWindowPress {
  const char* code;
  bool ctrl, alt;
  WindowKey meaning;
  bool shift = false;
  friend void PrintTo(const DomWindowPress& press, std::ostream* os) {
    *os << (press.ctrl ? "Ctrl+" : "") << (press.alt ? "Alt+" : "") << (press.shift ? "Shift+" : "") << press.code;
  }
};

const DomWindowPress dom_window_presses[] = {
    {"Pause", false, false, WindowKey::pause},
    {"KeyP", true, false, WindowKey::pause},
    {"Minus", true, false, WindowKey::slower},
    {"NumpadSubtract", true, false, WindowKey::slower},
    {"Equal", true, false, WindowKey::faster},
    {"NumpadAdd", true, false, WindowKey::faster},
    {"Digit0", true, false, WindowKey::full_speed},
    {"Numpad0", true, false, WindowKey::full_speed},
    {"KeyS", true, false, WindowKey::save_screen},
    {"KeyH", true, false, WindowKey::help},
    {"Enter", false, true, WindowKey::fullscreen},
    {"NumpadEnter", false, true, WindowKey::fullscreen},
    {"KeyS", false, false, WindowKey::none},
    {"KeyP", false, false, WindowKey::none},
    {"Digit0", false, false, WindowKey::none},
    {"KeyS", true, true, WindowKey::none},
    {"Enter", false, false, WindowKey::none},
    {"KeyA", true, false, WindowKey::none},
    // Back, forward (Shift with Z too) and the session copied; without
    // Control, typed letters.
    {"KeyZ", true, false, WindowKey::back},
    {"KeyZ", true, false, WindowKey::forward, true},
    {"KeyY", true, false, WindowKey::forward},
    {"KeyL", true, false, WindowKey::share},
    {"KeyZ", false, false, WindowKey::none},
    {"KeyL", false, false, WindowKey::none, true},
};

class BrowserWindowKey : public testing::TestWithParam<DomWindowPress> {};

TEST_P(BrowserWindowKey, MeansWhatItMeansInTheWindow) {
  const DomWindowPress& press = GetParam();
  EXPECT_EQ(window_key(scancode_for_dom_code(press.code), press.ctrl, press.alt, press.shift), press.meaning);
}

INSTANTIATE_TEST_SUITE_P(Presses, BrowserWindowKey, testing::ValuesIn(dom_window_presses));

}  // namespace
