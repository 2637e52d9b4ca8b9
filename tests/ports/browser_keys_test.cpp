// The page's keys, without a browser: a key event's `code` names the key's
// place on the keyboard, which the port reports as its PC scan code, the
// same as the window's ports report for the same key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "display/ports/browser/key_codes.h"

namespace {

namespace pc_key = display::pc_key;
using display::browser_keys::pc_key_of;

struct DomPress {
  const char* code;  // KeyboardEvent.code, as browsers name the keys
  int key;           // PC scan code
  friend void PrintTo(const DomPress& press, std::ostream* os) { *os << press.code; }
};

const DomPress dom_presses[] = {
    {"F1", 0x3B},
    {"F5", 0x3F},
    {"F9", 0x43},
    {"F10", 0x44},  // not F1 followed by a stray 0
    {"F11", 0x57},
    {"F12", 0x58},
    {"ArrowUp", pc_key::up},
    {"ArrowLeft", pc_key::left},
    {"ArrowRight", pc_key::right},
    {"ArrowDown", pc_key::down},
    {"Home", pc_key::home},
    {"End", pc_key::end},
    {"PageUp", pc_key::page_up},
    {"PageDown", pc_key::page_down},
    {"Insert", pc_key::insert},
    {"Delete", pc_key::del},
    {"Enter", 0x1C},
    {"NumpadEnter", pc_key::keypad_enter},
    {"Escape", 0x01},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    // The keypad: its own codes, apart from the cursor block's.
    {"Numpad7", 0x47},
    {"Numpad8", 0x48},
    {"Numpad3", 0x51},
    {"Numpad5", 0x4C},
    {"Numpad0", 0x52},
    {"NumpadDecimal", 0x53},
    {"NumpadSubtract", 0x4A},
    {"NumpadAdd", 0x4E},
    // The keys of the window's own combinations, by their place.
    {"Pause", pc_key::pause},
    {"KeyP", 0x19},
    {"KeyS", 0x1F},
    {"KeyH", 0x23},
    {"KeyZ", 0x2C},
    {"KeyY", 0x15},
    {"KeyL", 0x26},
    {"Minus", 0x0C},
    {"Equal", 0x0D},
    {"Digit0", 0x0B},
    // Keys no program or window takes a press of, and names of none.
    {"KeyA", 0},
    {"Digit1", 0},
    {"Space", 0},
    {"ShiftLeft", 0},
    {"F13", 0},
    {"Numpad", 0},
    {"F", 0},
    {"", 0},
};

class BrowserKeyPress : public testing::TestWithParam<DomPress> {};

TEST_P(BrowserKeyPress, IsReportedByItsPcScanCode) { EXPECT_EQ(pc_key_of(GetParam().code), GetParam().key); }

INSTANTIATE_TEST_SUITE_P(Presses, BrowserKeyPress, testing::ValuesIn(dom_presses),
                         [](const testing::TestParamInfo<DomPress>& info) {
                           return std::string(*info.param.code ? info.param.code : "Empty");
                         });

}  // namespace
