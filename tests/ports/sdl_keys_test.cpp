// The SDL window's keys, without a window: SDL's scancodes (the USB
// keyboard usage ids) become the PC scan codes the port reports, for the
// keys of the programs and the window's own; the others have none.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "display/ports/sdl/key_codes.h"

namespace {

namespace pc_key = display::pc_key;
using display::sdl_keys::pc_key_of;

struct SdlPress {
  const char* name;
  int scancode;  // USB usage id
  int code;      // PC scan code
  friend void PrintTo(const SdlPress& press, std::ostream* os) { *os << press.name; }
};

const SdlPress sdl_presses[] = {
    {"F1", 58, 0x3B},
    {"F2", 59, 0x3C},
    {"F5", 62, 0x3F},
    {"F9", 66, 0x43},
    {"F10", 67, 0x44},
    {"F11", 68, 0x57},
    {"F12", 69, 0x58},
    {"Up", 82, pc_key::up},
    {"Left", 80, pc_key::left},
    {"Right", 79, pc_key::right},
    {"Down", 81, pc_key::down},
    {"Home", 74, pc_key::home},
    {"End", 77, pc_key::end},
    {"PageUp", 75, pc_key::page_up},
    {"PageDown", 78, pc_key::page_down},
    {"Insert", 73, pc_key::insert},
    {"Delete", 76, pc_key::del},
    {"Return", 40, 0x1C},
    {"KeypadEnter", 88, pc_key::keypad_enter},
    {"Escape", 41, 0x01},
    {"Backspace", 42, 0x0E},
    {"Tab", 43, 0x0F},
    // The keypad: its own codes, apart from the cursor block's.
    {"Keypad7", 95, 0x47},
    {"Keypad8", 96, 0x48},
    {"Keypad9", 97, 0x49},
    {"Keypad4", 92, 0x4B},
    {"Keypad5", 93, 0x4C},
    {"Keypad6", 94, 0x4D},
    {"Keypad1", 89, 0x4F},
    {"Keypad2", 90, 0x50},
    {"Keypad3", 91, 0x51},
    {"Keypad0", 98, 0x52},
    {"KeypadPoint", 99, 0x53},
    {"KeypadMinus", 86, 0x4A},
    {"KeypadPlus", 87, 0x4E},
    // The keys of the window's own combinations, by their place.
    {"Pause", 72, pc_key::pause},
    {"LetterP", 19, 0x19},
    {"LetterS", 22, 0x1F},
    {"LetterH", 11, 0x23},
    {"LetterZ", 29, 0x2C},
    {"LetterY", 28, 0x15},
    {"LetterL", 15, 0x26},
    {"Minus", 45, 0x0C},
    {"Equals", 46, 0x0D},
    {"Digit0", 39, 0x0B},
    // Keys no program or window takes a press of.
    {"LetterA", 4, 0},
    {"Digit1", 30, 0},
    {"Space", 44, 0},
    {"LeftShift", 225, 0},
    {"CapsLock", 57, 0},
    {"F13", 104, 0},
};

class SdlKeyPress : public testing::TestWithParam<SdlPress> {};

TEST_P(SdlKeyPress, IsReportedByItsPcScanCode) { EXPECT_EQ(pc_key_of(GetParam().scancode), GetParam().code); }

INSTANTIATE_TEST_SUITE_P(Presses, SdlKeyPress, testing::ValuesIn(sdl_presses),
                         [](const testing::TestParamInfo<SdlPress>& info) { return std::string(info.param.name); });

}  // namespace
