// The Windows window's key messages, without Windows: the PC scan code and
// extended bit of WM_KEYDOWN's lParam are the PC scan code the port
// reports, for the keys of the programs and the window's own; Pause comes
// by its virtual key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "display/ports/win32/key_codes.h"

namespace {

namespace pc_key = display::pc_key;
using display::win32_keys::pc_key_of;
using display::win32_keys::virtual_key_pause;

// lParam as Windows builds it for a first press: repeat count 1, the scan
// code in bits 16-23, the extended bit 24.
long long l_param(int scan, bool extended) { return 1 | (scan << 16) | (extended ? 1LL << 24 : 0); }

int code_of(int scan, bool extended) { return pc_key_of(0, l_param(scan, extended)); }

// The function keys, and the cursor block apart from the keypad's keys in
// the same places.
TEST(Win32KeyPress, CarriesItsPcScanCode) {
  for (int f = 0x3B; f <= 0x44; ++f) EXPECT_EQ(code_of(f, false), f) << f;
  EXPECT_EQ(code_of(0x57, false), pc_key::f11);
  EXPECT_EQ(code_of(0x58, false), pc_key::f12);
  for (const int scan : {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53}) {
    EXPECT_EQ(code_of(scan, true), pc_key::extended | scan) << scan;
    EXPECT_EQ(code_of(scan, false), scan) << scan;
  }
  EXPECT_EQ(code_of(0x48, true), pc_key::up);
  EXPECT_EQ(code_of(0x48, false), pc_key::keypad_8);
}

struct Press {
  const char* name;
  int scan;
  bool extended;
  int code;
  friend void PrintTo(const Press& press, std::ostream* os) { *os << press.name; }
};

const Press presses[] = {
    {"Enter", 0x1C, false, pc_key::enter},
    {"KeypadEnter", 0x1C, true, pc_key::keypad_enter},
    {"Escape", 0x01, false, pc_key::escape},
    {"Backspace", 0x0E, false, pc_key::backspace},
    {"Tab", 0x0F, false, pc_key::tab},
    {"Keypad5", 0x4C, false, pc_key::keypad_5},
    {"KeypadMinus", 0x4A, false, pc_key::keypad_minus},
    {"KeypadPlus", 0x4E, false, pc_key::keypad_plus},
    // The keys of the window's own combinations, by their place.
    {"LetterP", 0x19, false, pc_key::letter_p},
    {"Minus", 0x0C, false, pc_key::minus},
    {"Equals", 0x0D, false, pc_key::equals},
    {"Digit0", 0x0B, false, pc_key::digit_0},
    {"LetterS", 0x1F, false, pc_key::letter_s},
    {"LetterH", 0x23, false, pc_key::letter_h},
    {"LetterZ", 0x2C, false, pc_key::letter_z},
    {"LetterY", 0x15, false, pc_key::letter_y},
    {"LetterL", 0x26, false, pc_key::letter_l},
    // Keys no program or window takes a press of (Num Lock's code comes
    // with the extended bit).
    {"LetterA", 0x1E, false, 0},
    {"Space", 0x39, false, 0},
    {"LeftShift", 0x2A, false, 0},
    {"RightCtrl", 0x1D, true, 0},
    {"KeypadSlash", 0x35, true, 0},
    {"NumLock", 0x45, true, 0},
};

class Win32Press : public testing::TestWithParam<Press> {};

TEST_P(Win32Press, IsReportedByItsPcScanCode) {
  EXPECT_EQ(code_of(GetParam().scan, GetParam().extended), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Presses, Win32Press, testing::ValuesIn(presses),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows gives Pause Num Lock's scan code without the extended bit.
TEST(Win32KeyPress, PauseIsKnownByItsVirtualKey) {
  EXPECT_EQ(pc_key_of(virtual_key_pause, l_param(0x45, false)), pc_key::pause);
  EXPECT_EQ(pc_key_of(virtual_key_pause, 0), pc_key::pause);
}

}  // namespace
