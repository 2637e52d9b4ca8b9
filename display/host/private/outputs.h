// The files a run writes: screenshots (one at the end, or numbered ones at
// every wait too), the animation, the text dump and the recording of the
// keys taken. Their paths are checked before the program starts; a screenshot
// or a text dump is written whole under a temporary name and renamed into
// place; the recording grows key by key. A file that cannot be written is
// reported once, as a line of the run's outcome.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/host/options.h"
#include "display/key_string.h"

namespace display::detail {

class FrameRecorder;

// The widest number a screenshot name may ask for (%9d, %09d).
inline constexpr int widest_number = 9;

// Only %d, %Nd or %0Nd (N from 1 to widest_number), once, and %% may appear
// in a pattern: the path is built here, never by a printf-style formatter.
bool valid_shot_pattern(const std::string& pattern);
// The path for picture `number` (%% gives %, also without a %d).
std::string shot_path(const std::string& pattern, int number);
bool has_number_place(const std::string& pattern);

// The test aid FRACTAL_SCREENS_IDLE_REPORT=FILE: where a run in a window
// writes how often its idle waits woke and how long they lasted. It is
// checked as one more output (not one of the others, creatable).
std::optional<std::string> idle_report_path(const Options& options);

// Before the program starts: no two outputs name one file, and each can be
// created (its folder is there and writable; it is no folder itself). On
// failure, false and the line to show.
bool check_outputs(const Options& options, const char* name, std::string& error);

// The files of a run, owned by its session.
class Outputs {
 public:
  const char* name = "";  // the program's, for messages
  // Screenshots: the pattern, and whether it is numbered (%d).
  std::optional<std::string> screenshot;
  bool numbered_shots = false;
  int shot_number = 0;
  // The key recording: every key taken, written as it is taken.
  int record_file = -1;  // open file descriptor, or -1
  std::string record_path;
  long long recorded_gate = 1;  // the gate the keys written last stand behind
  bool recorded_any = false;
  int record_error = 0;  // errno of the first write that failed
  // The animation, if one is made: a frame every frame_every polls.
  FrameRecorder* frames = nullptr;
  long frame_every = 1;
  std::vector<std::string> output_errors;  // files that could not be written

  // At a wait for a key: a numbered screenshot, when the pattern holds %d,
  // and a frame of the animation. At the end: the last screenshot.
  void numbered_screenshot();
  void final_screenshot();
  // A frame of the animation every frame_every polls.
  void poll_frame(long long polls);
  // The characters on the screen, one line per text row.
  void write_text_dump(const std::string& path, const std::string& dump);

  // The key recording: created at the start, each key taken written at once
  // behind the gate of the poll count it was taken at (a poll: that poll's
  // number; a wait: the next poll's, which a wait releases at once), closed at
  // the end with a newline.
  bool open_recording(const std::string& path, std::string& error);
  void record_key(KeyString key, long long gate);
  void close_recording();
  // Whether the recording can be written again from its start (none, or a
  // regular file: a pipe cannot), and that done: emptied, to hold the keys
  // taken from here on.
  bool recording_rewindable() const;
  void rewind_recording();

  // A file that could not be written: "NAME: cannot write WHAT PATH: REASON".
  void output_failed(const std::string& what, const std::string& path, const std::string& reason);
  void output_failed(std::string line);

 private:
  void write_screenshot(const std::string& path);
};

// Writes the bytes as the file `path`, whole or not at all: under a
// temporary name in the same folder, renamed into place when complete (a
// device or pipe is written as it stands). On failure, false and the
// system's reason.
bool write_whole_file(const std::string& path, std::string_view bytes, std::string& reason);

// The pieces of a whole-file write, for a file written over a run (the
// animation): `target` is what output_target gives, the file's real place
// (a symbolic link followed). create_replacement makes the temporary file
// beside it (its name in `temporary`, removed by a second signal; on
// failure -1 and errno); put_in_place renames it over the target (on
// failure false and errno, the temporary removed); drop_replacement removes
// it. `slot` says which of the signal handler's names it takes.
inline constexpr int whole_file_slot = 0;
inline constexpr int animation_slot = 1;
std::string output_target(const std::string& path);
// Whether the target is a device or pipe, written as it stands.
bool written_as_it_stands(const std::string& target);
int create_replacement(const std::string& target, std::string& temporary, int slot);
bool put_in_place(const std::string& temporary, const std::string& target, int slot);
void drop_replacement(const std::string& temporary, int slot);

// A name as messages show it: shown_value (display/shown_text.h), control
// bytes as \xNN and a long one cut.
std::string shown_name(std::string_view name);

}  // namespace display::detail
