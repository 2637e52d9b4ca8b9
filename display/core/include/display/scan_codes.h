// The PC scan codes of the function, cursor and editing keys (the second
// character of an extended key string), the character codes of the keys
// that type a control character, and the keyboard's own scan codes by which
// the ports report a press. Every table of keys in the library, the
// window's key mapping, the ports and the programs name them from here.
#pragma once

namespace display {

namespace scan_code {
inline constexpr int f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67, f10 = 68;
inline constexpr int f11 = 133, f12 = 134;
inline constexpr int home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80, page_down = 81;
inline constexpr int insert = 82, del = 83;
}  // namespace scan_code

namespace char_code {
inline constexpr int backspace = 8, tab = 9, enter = 13, escape = 27, space = 32;
}  // namespace char_code

// The keys a port reports a press of, by the scan code the PC keyboard
// sends for each (set 1): a key's place on the keyboard, whatever the
// layout types there. The cursor and editing block and the keypad's Enter
// send theirs after an E0 prefix, which tells them from the keypad's keys
// and the main Enter: it is the 0x100 here. Pause, which sends a sequence
// of its own (E1 1D 45), is 0x200 with the code it ends with. A key with
// none of these is 0.
namespace pc_key {
inline constexpr int extended = 0x100;
inline constexpr int escape = 0x01, digit_0 = 0x0B, minus = 0x0C, equals = 0x0D, backspace = 0x0E, tab = 0x0F;
inline constexpr int letter_y = 0x15, letter_p = 0x19, enter = 0x1C, letter_s = 0x1F, letter_h = 0x23, letter_l = 0x26;
inline constexpr int letter_z = 0x2C;
inline constexpr int f1 = 0x3B, f10 = 0x44, f11 = 0x57, f12 = 0x58;  // F2 to F9 between F1 and F10
inline constexpr int keypad_7 = 0x47, keypad_8 = 0x48, keypad_9 = 0x49, keypad_minus = 0x4A;
inline constexpr int keypad_4 = 0x4B, keypad_5 = 0x4C, keypad_6 = 0x4D, keypad_plus = 0x4E;
inline constexpr int keypad_1 = 0x4F, keypad_2 = 0x50, keypad_3 = 0x51, keypad_0 = 0x52, keypad_period = 0x53;
inline constexpr int keypad_enter = extended | enter;
inline constexpr int home = extended | 0x47, up = extended | 0x48, page_up = extended | 0x49;
inline constexpr int left = extended | 0x4B, right = extended | 0x4D;
inline constexpr int end = extended | 0x4F, down = extended | 0x50, page_down = extended | 0x51;
inline constexpr int insert = extended | 0x52, del = extended | 0x53;
inline constexpr int pause = 0x200 | 0x45;
}  // namespace pc_key

}  // namespace display
