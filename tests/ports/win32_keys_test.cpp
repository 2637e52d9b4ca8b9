// The Windows window's key messages, without Windows: the PC scan code and
// extended bit of WM_KEYDOWN's lParam become the key strings the SDL window
// gives for the same keys, and the window's own combinations are the same.
#include <gtest/gtest.h>

#include <ostream>

#include "display/ports/win32/scan_code_mapping.h"

namespace {

using display::KeyString;
namespace scan_code = display::scan_code;
namespace char_code = display::char_code;
using display::key_mapping::key_for_scancode;
using display::key_mapping::window_key;
using display::key_mapping::WindowKey;
using display::win32_keys::pc_key_of;
using display::win32_keys::scancode_of;

// lParam as Windows builds it for a first press: repeat count 1, the scan
// code in bits 16-23, the extended bit 24.
long long l_param(int scan, bool extended) { return 1 | (scan << 16) | (extended ? 1LL << 24 : 0); }

KeyString key_of(int scan, bool extended, bool num_lock) {
  return key_for_scancode(scancode_of(pc_key_of(l_param(scan, extended))), num_lock);
}

// A program's function, cursor and editing keys are their PC scan codes, so
// for those keys (and the keypad's twins of the cursor keys, with Num Lock
// off) the key a program gets is the scan code the message carries; F11 and
// F12 are the exceptions, 133 and 134.
TEST(Win32KeyPress, CarriesTheScanCodeTheProgramGets) {
  for (int f = 0x3B; f <= 0x44; ++f) EXPECT_EQ(key_of(f, false, true), KeyString::scan(f)) << f;
  EXPECT_EQ(key_of(0x57, false, false), KeyString::scan(scan_code::f11));
  EXPECT_EQ(key_of(0x58, false, false), KeyString::scan(scan_code::f12));
  const int cursor_block[] = {scan_code::up,     scan_code::down, scan_code::left,    scan_code::right,
                              scan_code::home,   scan_code::end,  scan_code::page_up, scan_code::page_down,
                              scan_code::insert, scan_code::del};
  for (const int scan : cursor_block) {
    EXPECT_EQ(key_of(scan, true, true), KeyString::scan(scan)) << scan;
    EXPECT_EQ(key_of(scan, true, false), KeyString::scan(scan)) << scan;
    // The keypad's key in the same place: the same key without Num Lock,
    // a digit typed (as text) with it.
    EXPECT_EQ(key_of(scan, false, false), KeyString::scan(scan)) << scan;
    EXPECT_TRUE(key_of(scan, false, true).empty()) << scan;
  }
}

struct Press {
  const char* name;
  int scan;
  bool extended;
  KeyString key;
  friend void PrintTo(const Press& press, std::ostream* os) { *os << press.name; }
};

const Press presses[] = {
    {"Enter", 0x1C, false, KeyString::ordinary(char_code::enter)},
    {"KeypadEnter", 0x1C, true, KeyString::ordinary(char_code::enter)},
    {"Escape", 0x01, false, KeyString::ordinary(char_code::escape)},
    {"Backspace", 0x0E, false, KeyString::ordinary(char_code::backspace)},
    {"Tab", 0x0F, false, KeyString::ordinary(char_code::tab)},
    // Keys that type characters come as WM_CHAR, not as presses; keypad 5
    // and the modifiers mean nothing.
    {"LetterA", 0x1E, false, KeyString{}},
    {"Space", 0x39, false, KeyString{}},
    {"Keypad5", 0x4C, false, KeyString{}},
    {"LeftShift", 0x2A, false, KeyString{}},
    {"RightCtrl", 0x1D, true, KeyString{}},
    {"KeypadSlash", 0x35, true, KeyString{}},
};

class Win32Press : public testing::TestWithParam<Press> {};

TEST_P(Win32Press, GivesTheKeyOfTheSdlWindow) {
  EXPECT_EQ(key_of(GetParam().scan, GetParam().extended, false), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Presses, Win32Press, testing::ValuesIn(presses),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's own keys by their place on the keyboard: Ctrl with P, -, =,
// 0, S, H, Z (with Shift too), Y, L and the keypad's - and +; Alt with
// either Enter.
TEST(Win32WindowKey, IsTheSdlWindowsOwn) {
  const auto own = [](int scan, bool extended, bool ctrl, bool alt, bool shift = false) {
    return window_key(scancode_of(pc_key_of(l_param(scan, extended))), ctrl, alt, shift);
  };
  EXPECT_EQ(own(0x19, false, true, false), WindowKey::pause);
  EXPECT_EQ(own(0x0C, false, true, false), WindowKey::slower);
  EXPECT_EQ(own(0x4A, false, true, false), WindowKey::slower);
  EXPECT_EQ(own(0x0D, false, true, false), WindowKey::faster);
  EXPECT_EQ(own(0x4E, false, true, false), WindowKey::faster);
  EXPECT_EQ(own(0x0B, false, true, false), WindowKey::full_speed);
  EXPECT_EQ(own(0x52, false, true, false), WindowKey::full_speed);  // keypad 0
  EXPECT_EQ(own(0x1F, false, true, false), WindowKey::save_screen);
  EXPECT_EQ(own(0x23, false, true, false), WindowKey::help);
  EXPECT_EQ(own(0x2C, false, true, false), WindowKey::back);
  EXPECT_EQ(own(0x2C, false, true, false, true), WindowKey::forward);
  EXPECT_EQ(own(0x15, false, true, false), WindowKey::forward);
  EXPECT_EQ(own(0x26, false, true, false), WindowKey::share);
  EXPECT_EQ(own(0x1C, false, false, true), WindowKey::fullscreen);
  EXPECT_EQ(own(0x1C, true, false, true), WindowKey::fullscreen);
  // Without Ctrl they are the program's, and Ctrl with Alt is AltGr.
  EXPECT_EQ(own(0x1F, false, false, false), WindowKey::none);
  EXPECT_EQ(own(0x1F, false, true, true), WindowKey::none);
  EXPECT_EQ(own(0x1C, false, false, false), WindowKey::none);
  EXPECT_EQ(own(0x2C, false, false, false), WindowKey::none);
}

}  // namespace
