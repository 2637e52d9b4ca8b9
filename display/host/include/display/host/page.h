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
// The characters on the screen now, as --text-dump writes them: one line
// per text row, trailing blanks cut.
std::string screen_text();

}  // namespace display::page
