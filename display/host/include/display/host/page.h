// What the web page asks of its runs besides starting them (run_session):
// a Page, handed to each run in its SessionSetup, holds what the page sets
// for the next run and what it keeps of the last, and answers for the run
// under way, which registers itself there while it runs.
#pragma once

#include <string>

namespace display::page {

// What the page asks of the run under way; the session implements it.
class Run {
 public:
  // Whether it has a window; settled() asks a run in one alone.
  virtual bool in_window() const = 0;
  virtual bool settled() const = 0;
  virtual long long keys_taken() const = 0;
  virtual long long picture() const = 0;
  virtual bool running_again() const = 0;
  virtual bool go_to_picture(long long picture) = 0;
  virtual bool waits_for_any_key() const = 0;

 protected:
  ~Run() = default;
};

class Page {
 public:
  // Whether the keyboard takes over once a key script has run out (the
  // page's replay), or the program ends there as it does headless (the test
  // hook). It does unless the page says otherwise.
  void set_keyboard_after_script(bool takes_over) { keyboard_after_script_ = takes_over; }
  bool keyboard_after_script() const { return keyboard_after_script_; }
  // Whether the running program has settled: it waits for a key, or it has
  // polled as long as the script end rule asks without drawing anything.
  bool settled() const;
  // Calls of poll_key so far, and the keys taken so far as a key script.
  long long polls() const;
  std::string recorded() const;
  // The session's keys (kept always): how many the program has taken in
  // this run of it, and which picture of the session's line they are in (0:
  // the first; a picture begins at the program's picture keys). While Back
  // or Forward runs the program again, at full speed and showing nothing, to
  // a picture, running_again() is true. go_to_picture runs it again so to
  // the picture numbered so, false when the session's line has none such.
  long long keys_taken() const { return run_ ? run_->keys_taken() : 0; }
  long long picture() const { return run_ ? run_->picture() : 0; }
  bool running_again() const { return run_ && run_->running_again(); }
  bool go_to_picture(long long picture) { return run_ && run_->go_to_picture(picture); }
  // The program waits for any key (a click is that key there) on a screen
  // it has drawn since its last key: where a window's marks say "press a key
  // or click".
  bool waits_for_any_key() const { return run_ && run_->waits_for_any_key(); }
  // Where the picture lies in the plane, if the program says, as the
  // window's corner shows it: the point under the pointer at (x, y) on the
  // screen (with `pointer`) or the centre, the pass being drawn or the
  // half-width; lines separated by newlines, empty when the program does
  // not say.
  std::string where(int x, int y, bool pointer) const;
  // The characters on the screen now, as --text-dump writes them: one line
  // per text row, trailing blanks cut.
  std::string screen_text() const;

  // The session's side: where the key recording of the run begun goes
  // (empty: nowhere yet); the run under way, which answers for itself
  // (nullptr: none); the poll of the last drawing or event in the window
  // of the run that ended, which settled() counts from until the next run
  // in a window.
  void recording_at(const std::string& path) { recording_path_ = path; }
  void under_way(Run* run) { run_ = run; }
  const Run* under_way() const { return run_; }
  void window_changed_last_at(long long poll) { polls_at_last_change_ = poll; }

 private:
  Run* run_ = nullptr;
  bool keyboard_after_script_ = true;
  long long polls_at_last_change_ = 0;
  std::string recording_path_;
};

}  // namespace display::page
