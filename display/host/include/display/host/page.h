// What the web page asks of a run besides starting it (run_session).
#pragma once

#include <string>

namespace display::page {

// Whether the keyboard takes over once a key script has run out (the page's
// replay), or the program ends there as it does headless (the test hook).
void set_keyboard_after_script(bool takes_over);
// Whether the running program has settled: it waits for a key, or it has
// polled as long as the script end rule asks without drawing anything.
bool settled();
// Calls of poll_key so far, and the keys taken so far as a key script.
long long polls();
std::string recorded();
// The session's keys (kept always): how many the program has taken in this
// run of it, and which picture of the session's line they are in (0: the
// first; a picture begins at the program's picture keys). While Back or
// Forward runs the program again, at full speed and showing nothing, to a
// picture, running_again() is true. go_to_picture runs it again so to the
// picture numbered so, false when the session's line has none such.
long long keys_taken();
long long picture();
bool running_again();
bool go_to_picture(long long picture);
// The program waits for any key (a click is that key there) on a screen it
// has drawn since its last key: where a window's marks say "press a key or
// click".
bool waits_for_any_key();
// Where the picture lies in the plane, if the program says, as the
// window's corner shows it: the point under the pointer at (x, y) on the
// screen (with `pointer`) or the centre, the pass being drawn or the
// half-width; lines separated by newlines, empty when the program does
// not say.
std::string where(int x, int y, bool pointer);
// The characters on the screen now, as --text-dump writes them: one line
// per text row, trailing blanks cut.
std::string screen_text();

}  // namespace display::page
