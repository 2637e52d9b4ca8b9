// The PC scan codes of the function, cursor and editing keys (the second
// character of an extended key string), and the character codes of the keys
// that type a control character. Every table of keys in the library, the
// window's key mapping and the programs name them from here.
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

}  // namespace display
