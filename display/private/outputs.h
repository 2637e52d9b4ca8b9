// The files a run writes: screenshots (one at the end, or numbered ones at
// every wait too), the animation, the text dump and the recording of the
// keys typed. A file
// that cannot be written is reported once, as a line of the run's outcome.
#pragma once

#include <string>

#include "display/key_string.h"

namespace display::detail {

// Only %d (with flags and width, e.g. %02d) and %% may appear in a pattern:
// the path is built here, never handed to a printf-style formatter.
bool valid_shot_pattern(const std::string& pattern);
std::string shot_path(const std::string& pattern, int number);
bool has_number_place(const std::string& pattern);

// At a wait for a key: a numbered screenshot, when the pattern holds %d,
// and a frame of the animation. At the end: the last screenshot.
void numbered_screenshot();
void final_screenshot();
// A frame of the animation every frame_every polls.
void poll_frame();
// The characters on the screen, one line per text row.
void write_text_dump(const std::string& path, const std::string& dump, const char* name);

// A key the user typed, for the recording; `gated` when a poll took it.
void record_key(KeyString key, bool gated);
void write_recording(const std::string& path, const char* name);

// A file that could not be written: one line for stderr.
void output_failed(std::string line);

}  // namespace display::detail
