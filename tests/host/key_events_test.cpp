// The window's keys, without a window: presses by PC scan code (what every
// port reports) and typed text become key strings and the window's own
// keys; every key a window can deliver has a key-script form that reads
// back as the same key, so a recorded session replays.
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "display/core/key_script.h"
#include "display/host/private/key_events.h"

namespace {

using display::KeyInput;
using display::KeyString;
namespace scan_code = display::scan_code;
namespace char_code = display::char_code;
namespace pc_key = display::pc_key;
using display::detail::key_for_code;
using display::detail::KeyEvents;
using display::detail::keys_for_text;
using display::detail::window_key;
using display::detail::WindowKey;

struct Press {
  const char* name;
  int code;  // PC scan code
  bool num_lock;
  KeyString key;
  friend void PrintTo(const Press& press, std::ostream* os) { *os << press.name; }
};

// The PC scan codes of the function, cursor and editing keys; Enter, Esc,
// Backspace and Tab as their character codes.
const Press presses[] = {
    {"F1", 0x3B, false, KeyString::scan(scan_code::f1)},
    {"F2", 0x3C, false, KeyString::scan(scan_code::f2)},
    {"F5", 0x3F, false, KeyString::scan(scan_code::f5)},
    {"F9", 0x43, false, KeyString::scan(scan_code::f9)},
    {"F10", 0x44, false, KeyString::scan(scan_code::f10)},
    {"F11", 0x57, false, KeyString::scan(scan_code::f11)},
    {"F12", 0x58, false, KeyString::scan(scan_code::f12)},
    {"Up", 0x148, false, KeyString::scan(scan_code::up)},
    {"Left", 0x14B, false, KeyString::scan(scan_code::left)},
    {"Right", 0x14D, false, KeyString::scan(scan_code::right)},
    {"Down", 0x150, false, KeyString::scan(scan_code::down)},
    {"Home", 0x147, false, KeyString::scan(scan_code::home)},
    {"End", 0x14F, false, KeyString::scan(scan_code::end)},
    {"PageUp", 0x149, false, KeyString::scan(scan_code::page_up)},
    {"PageDown", 0x151, false, KeyString::scan(scan_code::page_down)},
    {"Insert", 0x152, false, KeyString::scan(scan_code::insert)},
    {"Delete", 0x153, true, KeyString::scan(scan_code::del)},  // not ASCII 127
    {"Return", 0x1C, false, KeyString::ordinary(char_code::enter)},
    {"KeypadEnter", 0x11C, true, KeyString::ordinary(char_code::enter)},
    {"Escape", 0x01, false, KeyString::ordinary(char_code::escape)},
    {"Backspace", 0x0E, false, KeyString::ordinary(char_code::backspace)},
    {"Tab", 0x0F, false, KeyString::ordinary(char_code::tab)},
    // The keypad without Num Lock: the keys printed on it.
    {"Keypad7Home", 0x47, false, KeyString::scan(scan_code::home)},
    {"Keypad8Up", 0x48, false, KeyString::scan(scan_code::up)},
    {"Keypad9PageUp", 0x49, false, KeyString::scan(scan_code::page_up)},
    {"Keypad4Left", 0x4B, false, KeyString::scan(scan_code::left)},
    {"Keypad6Right", 0x4D, false, KeyString::scan(scan_code::right)},
    {"Keypad1End", 0x4F, false, KeyString::scan(scan_code::end)},
    {"Keypad2Down", 0x50, false, KeyString::scan(scan_code::down)},
    {"Keypad3PageDown", 0x51, false, KeyString::scan(scan_code::page_down)},
    {"Keypad0Insert", 0x52, false, KeyString::scan(scan_code::insert)},
    {"KeypadPointDelete", 0x53, false, KeyString::scan(scan_code::del)},
    // Keys that type characters arrive as text, not as presses; so do the
    // keypad digits with Num Lock on; keypad 5, the keys without a code
    // (the modifiers, most letters) and Pause mean nothing.
    {"LetterS", 0x1F, false, KeyString{}},
    {"Digit0", 0x0B, false, KeyString{}},
    {"NoCode", 0, false, KeyString{}},
    {"Keypad8WithNumLock", 0x48, true, KeyString{}},
    {"KeypadPointWithNumLock", 0x53, true, KeyString{}},
    {"Keypad5", 0x4C, false, KeyString{}},
    {"Pause", 0x245, false, KeyString{}},
};

class KeyPress : public testing::TestWithParam<Press> {};

TEST_P(KeyPress, GivesItsKeyString) {
  const Press& press = GetParam();
  EXPECT_EQ(key_for_code(press.code, press.num_lock), press.key);
}

INSTANTIATE_TEST_SUITE_P(Presses, KeyPress, testing::ValuesIn(presses),
                         [](const testing::TestParamInfo<Press>& info) { return std::string(info.param.name); });

TEST(KeyPress, FunctionAndCursorKeysDoNotDependOnNumLock) {
  for (int code = 0; code < 0x300; ++code) {
    if (code >= pc_key::keypad_7 && code <= pc_key::keypad_period) continue;
    EXPECT_EQ(key_for_code(code, true), key_for_code(code, false)) << code;
  }
}

TEST(TypedText, EachPrintableCharacterIsOneKeyInOrder) {
  std::deque<KeyString> keys;
  keys_for_text("xX!", keys);
  keys_for_text(" ~", keys);
  const std::deque<KeyString> expected = {KeyString::ordinary('x'), KeyString::ordinary('X'), KeyString::ordinary('!'),
                                          KeyString::ordinary(' '), KeyString::ordinary('~')};
  EXPECT_EQ(keys, expected);
}

TEST(TypedText, OtherCharactersAreDropped) {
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

// The window's own keys, by PC scan code with Ctrl, Alt and Shift.
struct Reserved {
  const char* name;
  int code;
  bool ctrl, alt;
  WindowKey meaning;
  bool shift = false;
  friend void PrintTo(const Reserved& key, std::ostream* os) { *os << key.name; }
};

const Reserved reserved[] = {
    {"Pause", pc_key::pause, false, false, WindowKey::pause},
    {"CtrlPause", pc_key::pause, true, false, WindowKey::pause},
    {"CtrlP", 0x19, true, false, WindowKey::pause},
    {"CtrlMinus", 0x0C, true, false, WindowKey::slower},
    {"CtrlKeypadMinus", 0x4A, true, false, WindowKey::slower},
    {"CtrlEquals", 0x0D, true, false, WindowKey::faster},
    {"CtrlKeypadPlus", 0x4E, true, false, WindowKey::faster},
    {"Ctrl0", 0x0B, true, false, WindowKey::full_speed},
    {"CtrlKeypad0", 0x52, true, false, WindowKey::full_speed},
    {"AltEnter", 0x1C, false, true, WindowKey::fullscreen},
    {"AltKeypadEnter", 0x11C, false, true, WindowKey::fullscreen},
    {"CtrlS", 0x1F, true, false, WindowKey::save_screen},
    {"CtrlH", 0x23, true, false, WindowKey::help},
    // Back, forward (Shift with Z too) and the session copied.
    {"CtrlZ", 0x2C, true, false, WindowKey::back},
    {"CtrlShiftZ", 0x2C, true, false, WindowKey::forward, true},
    {"CtrlY", 0x15, true, false, WindowKey::forward},
    {"CtrlL", 0x26, true, false, WindowKey::share},
    // Not the window's: the same keys without their modifier, with AltGr
    // (Ctrl and Alt) that types characters, and Ctrl with Enter.
    {"Enter", 0x1C, false, false, WindowKey::none},
    {"CtrlEnter", 0x1C, true, false, WindowKey::none},
    {"LetterS", 0x1F, false, false, WindowKey::none},
    {"AltS", 0x1F, false, true, WindowKey::none},
    {"AltGrS", 0x1F, true, true, WindowKey::none},
    {"Minus", 0x0C, false, false, WindowKey::none},
    {"LetterZ", 0x2C, false, false, WindowKey::none},
    {"ShiftL", 0x26, false, false, WindowKey::none, true},
    {"CtrlNoCode", 0, true, false, WindowKey::none},
    {"CtrlF1", 0x3B, true, false, WindowKey::none},
};

class WindowOwnKey : public testing::TestWithParam<Reserved> {};

TEST_P(WindowOwnKey, IsTakenByTheWindowOrLeftToTheProgram) {
  const Reserved& key = GetParam();
  EXPECT_EQ(window_key(key.code, key.ctrl, key.alt, key.shift), key.meaning);
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowOwnKey, testing::ValuesIn(reserved),
                         [](const testing::TestParamInfo<Reserved>& info) { return std::string(info.param.name); });

// Without Ctrl or Alt only Pause is the window's, and Pause is no key a
// program could receive before: the keys of the programs stay theirs.
TEST(WindowOwnKey, TakesNoKeyOfAProgram) {
  for (int code = 0; code < 0x300; ++code) {
    const WindowKey plain = window_key(code, false, false);
    EXPECT_EQ(plain, code == pc_key::pause ? WindowKey::pause : WindowKey::none) << code;
    if (plain != WindowKey::none) {
      EXPECT_TRUE(key_for_code(code, false).empty()) << code;
    }
  }
}

KeyInput press(int code, bool ctrl = false, bool repeat = false) {
  KeyInput input;
  input.code = code;
  input.ctrl = ctrl;
  input.repeat = repeat;
  return input;
}

// A stream of key events as a port hands it over, in batches, and what the
// window makes of it.
struct Stream {
  const char* name;
  std::vector<std::vector<KeyInput>> batches;
  std::deque<KeyString> keys;
  std::vector<WindowKey> window;
  friend void PrintTo(const Stream& stream, std::ostream* os) { *os << stream.name; }
};

const Stream streams[] = {
    {"PressesAndTextInTheirOrder",
     {{press(0), KeyInput::typed("a"), press(pc_key::f1), press(0), KeyInput::typed("b")}},
     {KeyString::ordinary('a'), KeyString::scan(scan_code::f1), KeyString::ordinary('b')},
     {}},
    // Ctrl+- types "-" after its press: the text goes with the window's key,
    // even when it comes in the next batch.
    {"TheWindowsKeyTakesItsText",
     {{press(0, true), press(pc_key::minus, true)}, {KeyInput::typed("-"), press(0), KeyInput::typed("x")}},
     {KeyString::ordinary('x')},
     {WindowKey::slower}},
    // Held down, only the pace keys repeat.
    {"HeldPaceKeysRepeat",
     {{press(pc_key::equals, true), press(pc_key::equals, true, true), press(pc_key::keypad_minus, true, true)}},
     {},
     {WindowKey::faster, WindowKey::faster, WindowKey::slower}},
    {"HeldPauseDoesNot",
     {{press(pc_key::pause), press(pc_key::pause, false, true), press(pc_key::letter_s, true, true)}},
     {},
     {WindowKey::pause}},
    {"HeldKeysOfTheProgramRepeat",
     {{press(pc_key::down), press(pc_key::down, false, true)}},
     {KeyString::scan(scan_code::down), KeyString::scan(scan_code::down)},
     {}},
    // A key the window makes a key string of types no character besides
    // (the keypad's 1 without Num Lock, where a system types "1" anyway).
    {"AKeyStringTakesItsText",
     {{press(pc_key::keypad_1), KeyInput::typed("1"), press(0), KeyInput::typed("2")}},
     {KeyString::scan(scan_code::end), KeyString::ordinary('2')},
     {}},
    // The keypad with Num Lock on types its digits as text.
    {"KeypadDigitsWithNumLock",
     {{[] {
         KeyInput input = press(pc_key::keypad_8);
         input.num_lock = true;
         return input;
       }(),
       KeyInput::typed("8")}},
     {KeyString::ordinary('8')},
     {}},
};

class KeyStream : public testing::TestWithParam<Stream> {};

TEST_P(KeyStream, GivesTheProgramsKeysAndTheWindowsInOrder) {
  const Stream& stream = GetParam();
  KeyEvents keyboard;
  std::deque<KeyString> keys;
  std::vector<WindowKey> window;
  for (const auto& batch : stream.batches) keyboard.take(batch, keys, window);
  EXPECT_EQ(keys, stream.keys);
  EXPECT_EQ(window, stream.window);
}

INSTANTIATE_TEST_SUITE_P(Streams, KeyStream, testing::ValuesIn(streams),
                         [](const testing::TestParamInfo<Stream>& info) { return std::string(info.param.name); });

}  // namespace
