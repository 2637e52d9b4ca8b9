// The core as the host sees it: the one narrow interface through which a
// running program's screen tells what happens (a frame is due, a poll, a
// wait begins, a key taken, a tone), and what the host may set up and read
// back. The core knows nothing of files, windows or signals: all of that
// sits behind Host.
#pragma once

#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "display/console.h"
#include "display/core/frame.h"
#include "display/core/key_script.h"
#include "display/core/palette.h"
#include "display/key_string.h"

namespace display::core {

// Unwinds a program that must end now: the script ran out, the window
// closed, the host asked. The host catches it where the program was started.
struct ProgramEnd {};
// A run-time error; `message` is the text after "run-time error: ".
struct RunTimeError {
  std::string message;
};

// What the core tells the host. Every call comes from the program's own
// thread, from inside a display call; any of them may end the program by
// throwing ProgramEnd.
class Host {
 public:
  // The host's turn to show the screen and take its events: at the first
  // poll or drawing call, then after as many more as it returns (at least 1).
  // Asked only when the run was begun with `frames_due`.
  virtual int frame_due(bool screen_changed) = 0;
  // poll_key was called for the `poll`-th time; only with `polls_heard`.
  virtual void polled(long long poll) = 0;
  // A blocking wait for a key or a typed number begins.
  virtual void wait_begins() = 0;
  // A key was taken: the program will see it. `gate` is the poll it counts
  // for (a wait's key: the next poll's).
  virtual void key_taken(KeyString key, long long gate) = 0;
  // A blocking wait found no key: returns once the keyboard has typed one
  // (type_keys), or ends the program.
  virtual void wait_for_typed() = 0;
  // Sounds a tone and returns after it.
  virtual void tone(int hz, int duration_ms) = 0;
  // The program wants a key (a poll, a blocking wait) and none is typed,
  // while the host said it holds input (set_input_pending): it may type
  // keys now (type_keys), made against the program as it stands. A host
  // that never holds input need not answer.
  virtual void keys_wanted() {}

 protected:
  ~Host() = default;
};

struct RunSettings {
  bool scripted = true;  // keys from the script, not the keyboard
  std::vector<ScriptKey> script;
  // Once the script has run out, the keyboard takes over (a window), or the
  // program ends at its next wait (headless).
  bool keyboard_after_script = false;
  bool frames_due = false;
  bool polls_heard = false;
};

// A fresh screen (as before set_graphics_mode) for a program about to run.
void begin_run(Host& host, RunSettings settings);
// The program is over: the host is told nothing more.
void end_run();

// check_faults with SSE's status register too, which no display call reads:
// where the display waits anyway (a key wait, the end of a run).
void check_all_faults();

// Set (from a signal handler too: it is only stored) to end the program at
// its next display call; the host lowers it before a run.
extern volatile std::sig_atomic_t end_requested;

// Keys the keyboard typed, in order: kept when they count (no script, or a
// script run out where the keyboard takes over).
void type_keys(const std::deque<KeyString>& keys);
bool key_typed();
// Whether the host holds input to be made into keys when the program wants
// one (Host::keys_wanted).
void set_input_pending(bool pending);

// What the program does now, for what the host makes of the pointer and
// draws over the screen (never into it).
enum class Waiting { no, key, number };  // wait_keys, read_number
Waiting waiting();
// The text cursor: the cell the next character goes to (from 1).
int cursor_row();
int cursor_column();
// Polls in a row without drawing or printing since the last key: a program
// that waits for a key in a loop of its own.
long long quiet_polls();
// The frame the program describes (describe_key_frame), or null.
const KeyFrame* key_frame();
// Where its picture lies (describe_plane_view), or null; how far it is drawn.
const PlaneView* plane_view();
Progress progress();
// The glyph of a character, one byte a line from the top (bit 7 the left
// pixel); a blank for anything but printable ASCII.
const std::uint8_t* glyph_rows(char c);
// Whether keys typed count now: without a script, or once the script has
// run out where the keyboard takes over from it. Before that the next key
// comes from the script alone.
bool keyboard_counts();

// What there is to show now (the graphics screen, or the text screen
// rendered into `buffer`); the screen counts as shown from then on.
Frame take_frame(std::vector<std::uint8_t>& buffer);
bool screen_changed();
// Drawn or printed since the program last took a key.
bool drawn_since_key();

const Pixels& pixels();
bool text_mode();
long long polls();
int waits();  // blocking waits begun: wait_keys and read_number calls
// One line per text row, trailing blanks cut.
std::string text_dump();

// Shows `line` on the last text row while `while_shown` runs, then puts the
// screen back as the program left it.
void with_last_row(const std::string& line, const std::function<void()>& while_shown);

// Lines of text in a framed box in the middle of a frame of colour numbers:
// the host's own messages over what it shows, never on the program's screen.
void draw_text_box(std::uint8_t* pixels, int width, int height, const std::vector<std::string>& lines);

}  // namespace display::core
