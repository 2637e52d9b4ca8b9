// The window's keys, without a window: key presses by scancode (SDL's
// numbers, which are the USB keyboard usage ids) and typed text become key
// strings; every key a window can deliver has a key-script form that reads
// back as the same key, so a recorded session replays.
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>

#include "display/core/key_script.h"
#include "display/ports/key_mapping.h"

namespace {

using display::KeyString;
namespace scan_code = display::scan_code;
namespace char_code = display::char_code;
using display::key_mapping::key_for_scancode;
using display::key_mapping::keys_for_text;
using display::key_mapping::window_key;
using display::key_mapping::WindowKey;

struct Press {
  const char* name;
  int scancode;  // USB usage id
  bool num_lock;
  KeyString key;
  friend void PrintTo(const Press& press, std::ostream* os) { *os << press.name; }
};

// The PC scan codes of the function, cursor and editing keys; Enter, Esc,
// Backspace and Tab as their character codes.
const Press presses[] = {
    {"F1", 58, false, KeyString::scan(scan_code::f1)},
    {"F2", 59, false, KeyString::scan(scan_code::f2)},
    {"F5", 62, false, KeyString::scan(scan_code::f5)},
    {"F9", 66, false, KeyString::scan(scan_code::f9)},
    {"F10", 67, false, KeyString::scan(scan_code::f10)},
    {"F11", 68, false, KeyString::scan(scan_code::f11)},
    {"F12", 69, false, KeyString::scan(scan_code::f12)},
    {"Up", 82, false, KeyString::scan(scan_code::up)},
    {"Left", 80, false, KeyString::scan(scan_code::left)},
    {"Right", 79, false, KeyString::scan(scan_code::right)},
    {"Down", 81, false, KeyString::scan(scan_code::down)},
    {"Home", 74, false, KeyString::scan(scan_code::home)},
    {"End", 77, false, KeyString::scan(scan_code::end)},
    {"PageUp", 75, false, KeyString::scan(scan_code::page_up)},
    {"PageDown", 78, false, KeyString::scan(scan_code::page_down)},
    {"Insert", 73, false, KeyString::scan(scan_code::insert)},
    {"Delete", 76, true, KeyString::scan(scan_code::del)},  // not ASCII 127
    {"Return", 40, false, KeyString::ordinary(char_code::enter)},
    {"KeypadEnter", 88, true, KeyString::ordinary(char_code::enter)},
    {"Escape", 41, false, KeyString::ordinary(char_code::escape)},
    {"Backspace", 42, false, KeyString::ordinary(char_code::backspace)},
    {"Tab", 43, false, KeyString::ordinary(char_code::tab)},
    // The keypad without Num Lock: the keys printed on it.
    {"Keypad7Home", 95, false, KeyString::scan(scan_code::home)},
    {"Keypad8Up", 96, false, KeyString::scan(scan_code::up)},
    {"Keypad9PageUp", 97, false, KeyString::scan(scan_code::page_up)},
    {"Keypad4Left", 92, false, KeyString::scan(scan_code::left)},
    {"Keypad6Right", 94, false, KeyString::scan(scan_code::right)},
    {"Keypad1End", 89, false, KeyString::scan(scan_code::end)},
    {"Keypad2Down", 90, false, KeyString::scan(scan_code::down)},
    {"Keypad3PageDown", 91, false, KeyString::scan(scan_code::page_down)},
    {"Keypad0Insert", 98, false, KeyString::scan(scan_code::insert)},
    {"KeypadPointDelete", 99, false, KeyString::scan(scan_code::del)},
    // Keys that type characters arrive as text, not as presses; so do the
    // keypad digits with Num Lock on; keypad 5 and the modifiers mean nothing.
    {"LetterA", 4, false, KeyString{}},
    {"Digit1", 30, false, KeyString{}},
    {"Space", 44, false, KeyString{}},
    {"Keypad8WithNumLock", 96, true, KeyString{}},
    {"Keypad5", 93, false, KeyString{}},
    {"LeftShift", 225, false, KeyString{}},
    {"CapsLock", 57, false, KeyString{}},
};

class WindowKeyPress : public testing::TestWithParam<Press> {};

TEST_P(WindowKeyPress, GivesItsKeyString) {
  const Press& press = GetParam();
  EXPECT_EQ(key_for_scancode(press.scancode, press.num_lock), press.key);
}

INSTANTIATE_TEST_SUITE_P(Presses, WindowKeyPress, testing::ValuesIn(presses),
                         [](const testing::TestParamInfo<Press>& info) { return std::string(info.param.name); });

TEST(WindowKeyPress, FunctionKeysDoNotDependOnNumLock) {
  for (int scancode = 58; scancode <= 69; ++scancode)
    EXPECT_EQ(key_for_scancode(scancode, true), key_for_scancode(scancode, false)) << scancode;
}

TEST(WindowText, EachPrintableCharacterIsOneKeyInOrder) {
  std::deque<KeyString> keys;
  keys_for_text("xX!", keys);
  keys_for_text(" ~", keys);
  const std::deque<KeyString> expected = {KeyString::ordinary('x'), KeyString::ordinary('X'), KeyString::ordinary('!'),
                                          KeyString::ordinary(' '), KeyString::ordinary('~')};
  EXPECT_EQ(keys, expected);
}

TEST(WindowText, OtherCharactersAreDropped) {
  std::deque<KeyString> keys;
  keys_for_text("\xC3\xA9", keys);  // e with an acute accent, two bytes of UTF-8
  keys_for_text("\t\x7F", keys);
  EXPECT_TRUE(keys.empty());
}

// Every key a window delivers: the printable characters and the keys above.
TEST(RecordedKeys, ReadBackAsTheSameKey) {
  std::deque<KeyString> keys;
  for (int code = 32; code <= 126; ++code) keys.push_back(KeyString::ordinary(code));
  for (const Press& press : presses)
    if (!press.key.empty()) keys.push_back(press.key);
  for (const KeyString key : keys) {
    const std::string token = display::key_token(key);
    std::string error;
    const auto script = display::parse_key_script(token, error);
    ASSERT_TRUE(script) << token << ": " << error;
    ASSERT_EQ(script->size(), 1u) << token;
    EXPECT_EQ((*script)[0].key, key) << token;
  }
}

}  // namespace

// The window's own keys, by scancode with Ctrl and Alt.
struct Reserved {
  const char* name;
  int scancode;
  bool ctrl, alt;
  WindowKey meaning;
  friend void PrintTo(const Reserved& key, std::ostream* os) { *os << key.name; }
};

const Reserved reserved[] = {
    {"Pause", 72, false, false, WindowKey::pause},
    {"CtrlPause", 72, true, false, WindowKey::pause},
    {"CtrlP", 19, true, false, WindowKey::pause},
    {"CtrlMinus", 45, true, false, WindowKey::slower},
    {"CtrlKeypadMinus", 86, true, false, WindowKey::slower},
    {"CtrlEquals", 46, true, false, WindowKey::faster},
    {"CtrlKeypadPlus", 87, true, false, WindowKey::faster},
    {"Ctrl0", 39, true, false, WindowKey::full_speed},
    {"CtrlKeypad0", 98, true, false, WindowKey::full_speed},
    {"AltEnter", 40, false, true, WindowKey::fullscreen},
    {"AltKeypadEnter", 88, false, true, WindowKey::fullscreen},
    {"CtrlS", 22, true, false, WindowKey::save_screen},
    {"CtrlH", 11, true, false, WindowKey::help},
    // Not the window's: the same keys without their modifier, with AltGr
    // (Ctrl and Alt) that types characters, and Ctrl with Enter.
    {"Enter", 40, false, false, WindowKey::none},
    {"CtrlEnter", 40, true, false, WindowKey::none},
    {"LetterS", 22, false, false, WindowKey::none},
    {"AltS", 22, false, true, WindowKey::none},
    {"AltGrS", 22, true, true, WindowKey::none},
    {"Minus", 45, false, false, WindowKey::none},
    {"CtrlA", 4, true, false, WindowKey::none},
    {"CtrlF1", 58, true, false, WindowKey::none},
};

class WindowOwnKey : public testing::TestWithParam<Reserved> {};

TEST_P(WindowOwnKey, IsTakenByTheWindowOrLeftToTheProgram) {
  const Reserved& key = GetParam();
  EXPECT_EQ(window_key(key.scancode, key.ctrl, key.alt), key.meaning);
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowOwnKey, testing::ValuesIn(reserved),
                         [](const testing::TestParamInfo<Reserved>& info) { return std::string(info.param.name); });

// Without Ctrl or Alt only Pause is the window's, and Pause is no key a
// program could receive before: the keys of the programs stay theirs.
TEST(WindowOwnKey, TakesNoKeyOfAProgram) {
  for (int scancode = 0; scancode < 512; ++scancode) {
    const WindowKey plain = window_key(scancode, false, false);
    EXPECT_EQ(plain, scancode == 72 ? WindowKey::pause : WindowKey::none) << scancode;
    if (plain != WindowKey::none) {
      EXPECT_TRUE(key_for_scancode(scancode, false).empty()) << scancode;
    }
  }
}
