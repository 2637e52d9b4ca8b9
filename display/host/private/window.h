// The library's side of the window: it takes the back end's events and
// shows the screen when the back end says they are due, and keeps the keys
// typed that count.
#pragma once

#include <deque>

#include "display/key_string.h"

namespace display::detail {

// Whether the keyboard takes over once a key script has run out: in a window
// it does; headless, and where the back end says so, the program ends.
bool keyboard_after_script();
// Whether keys typed in the window count: without a script, or in a window
// once the script has run out (the keyboard takes over from it).
bool keyboard_counts();
// Keys a back end handed over: kept, in order, when they count.
void take_typed(const std::deque<KeyString>& keys);
// Asks the back end whether its events are due or the changed screen is to
// be shown, and does it. Called from polls and drawing calls as often as the
// back end asks, so a program that draws without polling keeps its window
// alive too.
void service_window();
void present_now();

}  // namespace display::detail
