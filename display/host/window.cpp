#include "private/window.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "display/core/run.h"
#include "display/host/png.h"
#include "display/screen.h"
#include "private/outputs.h"
#include "private/signals.h"

namespace display::detail {

namespace {

// The current directory, for the full name of a saved screen; empty when it
// is gone (errno says why).
std::string current_folder() {
  std::string folder(256, '\0');
  while (!getcwd(folder.data(), folder.size())) {
    if (errno != ERANGE) return {};
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}

}  // namespace

Window::Window(std::unique_ptr<Port> port, std::string name, long pace, bool fullscreen, std::string_view program_input,
               std::string_view glosses)
    : port_(std::move(port)),
      pacer_(port_->cadence(), pace),
      name_(name),
      marks_(std::move(name), host::help_lines(program_input, glosses)),
      fullscreen_(fullscreen) {
  show_title();
}

Window::~Window() = default;

// A run again is done once its keys have run out and the program waits for
// a key in a loop of its own (a blocking wait ends it in wait_for_typed).
bool Window::again_done() {
  if (!core::keyboard_counts() || core::quiet_polls() < quiet_polls_before_any_key) return false;
  again_ = false;
  pacer_.restart();
  return true;
}

int Window::frame_due(bool screen_changed) {
  if (again_) {
    check_signal();
    if (!again_done()) return 64;
    present_now();
  }
  Pacer::Due due = pacer_.look(screen_changed);
  // A slowed or paused window holds the program here, showing what it has
  // drawn and taking keys meanwhile: pacing changes when it draws, never what.
  while (due.hold_ms > 0) {
    if (core::screen_changed()) present_now();
    PortEvents events;
    if (!wait(events, due.hold_ms)) throw core::ProgramEnd{};
    check_signal();
    take(events);
    end_for_again();
    due = pacer_.look(core::screen_changed());
  }
  if (due.idle) {
    PortEvents events;
    const bool open = wait(events, pacer_.idle_wait_ms(marks_.timed()));
    pacer_.woke(pacer_.last_events());
    if (!open) throw core::ProgramEnd{};
    check_signal();
    take(events);
  }
  if (due.events) take_events();
  end_for_again();
  if (due.present && core::screen_changed()) present_now();
  return due.ask_again_after;
}

void Window::present_now() {
  const Frame frame = core::take_frame(text_buffer_);
  shown_.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(frame.width) * frame.height);
  shown_width_ = frame.width;
  shown_height_ = frame.height;
  marks_.cursor_at(core::cursor_row(), core::cursor_column());
  show_composed();
  pacer_.presented();
}

Marks::State Window::marks() const {
  if (!port_->shows_marks()) return {};
  return marks_.now({ended_, pacer_.paused(), pacer_.pace()}, input_);
}

void Window::show_composed() {
  if (shown_height_ == 0) return;
  shown_marks_ = marks();
  const host::Overlay marks = marks_.overlay(shown_marks_);
  if (marks.empty()) {
    port_->present({shown_.data(), shown_width_, shown_height_});
    return;
  }
  composed_ = shown_;
  host::draw_overlay(composed_.data(), shown_width_, shown_height_, marks);
  port_->present({composed_.data(), shown_width_, shown_height_});
}

void Window::keys_wanted() { input_.keys_wanted(); }

void Window::wait_for_typed() {
  if (again_) {
    again_ = false;
    pacer_.restart();
  }
  present_now();
  while (!core::key_typed()) {
    PortEvents events;
    if (!wait(events, pacer_.cadence().idle_waits ? 16 : pacer_.quiet_wait_ms(marks_.timed())))
      throw core::ProgramEnd{};
    check_signal();
    take(events);
    end_for_again();
    keys_wanted();
    if (core::screen_changed()) present_now();
  }
}

void Window::tone(int hz, int duration_ms) {
  // A run again is silent, and takes no time.
  if (again_) return;
  present_now();
  const auto start = Clock::now();
  port_->tone(hz, duration_ms);
  // The pause is timed by the clock, sound or no sound, and the window
  // lives meanwhile.
  for (;;) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (elapsed >= duration_ms) return;
    PortEvents events;
    const bool open = port_->wait(events, static_cast<int>(std::min<long long>(16, duration_ms - elapsed)));
    pacer_.events_taken();
    take(events);
    if (!open) throw core::ProgramEnd{};
    end_for_again();
  }
}

void Window::hold_final_screen(bool (*stop)()) {
  ended_ = true;
  pacer_.unpause();
  show_title();
  show_composed();
  clicked_ = false;
  bool key = false;
  while (!key && !clicked_ && !stop() && !again_keys_) {
    PortEvents events;
    if (!wait(events, 16)) break;
    key = take(events);
  }
}

void Window::show_until_key(bool wait_for_key) {
  present_now();
  bool key = false;
  while (wait_for_key && !key && !again_keys_) {
    PortEvents events;
    if (!wait(events, 16)) break;
    key = take(events);
    check_signal();
  }
}

bool Window::take(PortEvents& events) {
  std::deque<KeyString> keys;
  std::vector<WindowKey> own;
  keyboard_.take(events.keys, keys, own);
  if (events.activity || !keys.empty() || events.clicked || !own.empty()) pacer_.user_acted();
  for (const WindowKey key : own) act(key);
  if (events.clicked) clicked_ = true;
  input_.note_pointer(events);
  if (pacer_.paused()) {
    input_.hold(keys, events.pointer);
  } else {
    input_.hand_over(keys, events.pointer, ended_);
  }
  if (marks_.flash_ended()) show_title();
  // The marks that come and go with time (the cursor's blink, the first
  // hint, a message) or with the pointer.
  if (shown_height_ > 0 && !(marks() == shown_marks_)) show_composed();
  return !keys.empty();
}

void Window::take_events() {
  PortEvents events;
  const bool open = port_->events(events);
  pacer_.events_taken();
  take(events);
  if (!open) throw core::ProgramEnd{};
}

bool Window::wait(PortEvents& events, int timeout_ms) {
  pacer_.set_waiting(true);
  const bool open = port_->wait(events, timeout_ms);
  pacer_.set_waiting(false);
  pacer_.events_taken();
  return open;
}

void Window::act(WindowKey key) {
  switch (key) {
    case WindowKey::pause:
      pacer_.toggle_pause();
      if (!pacer_.paused()) input_.release_held(ended_);
      break;
    case WindowKey::slower: pacer_.slower(); break;
    case WindowKey::faster: pacer_.faster(); break;
    case WindowKey::full_speed:
      pacer_.full_speed();
      input_.release_held(ended_);
      break;
    case WindowKey::fullscreen:
      fullscreen_ = !fullscreen_;
      port_->set_fullscreen(fullscreen_);
      break;
    case WindowKey::save_screen: save_screen(); break;
    case WindowKey::help:
      marks_.toggle_help();
      show_composed();
      break;
    case WindowKey::back:
      go_to(history_ ? history_->back() : std::nullopt, "back", "back: nothing to go back to");
      break;
    case WindowKey::forward:
      go_to(history_ ? history_->forward() : std::nullopt, "forward", "forward: nothing ahead");
      break;
    case WindowKey::share: share(); break;
    case WindowKey::none: break;
  }
  show_title();
}

// Back and Forward run the program again from its start with the keys of
// the picture asked for: the program is ended at its next display call
// (end_for_again), and the session starts it again.
void Window::go_to(std::optional<std::size_t> keys, const char* where, const char* none) {
  if (!keys) {
    flash(none);
  } else if (!rewindable_) {
    flash(std::string(where) + ": not while the key recording goes to a pipe, which cannot be written again");
  } else {
    again_keys_ = keys;
    pacer_.unpause();
    input_.clear();
    flash(where);
  }
  show_composed();
}

// The session's keys as a key script and as the page's link, to the
// clipboard and standard error.
void Window::share() {
  const std::string script = history_ ? history_->script() : std::string();
  const std::string link = link_fragment(name_, script);
  std::cerr << name_ << ": keys: " << script << '\n' << name_ << ": link: " << link << '\n';
  flash(port_->set_clipboard(script + "\n" + link) ? "copied the keys and the link"
                                                   : "not copied: no clipboard (the keys are on standard error)");
  show_composed();
}

// The program's screen (without the window's marks) as PROGRAM-NNN.png in
// the current directory, the first number not taken; the full path, or the
// system's reason, in the message.
void Window::save_screen() {
  if (shown_height_ == 0) return;
  const std::string folder = current_folder();
  if (folder.empty()) {
    const std::string reason = std::strerror(errno);
    std::cerr << name_ << ": cannot save the screen: the current folder is gone (" << reason << ")\n";
    flash("not saved: the current folder is gone (" + reason + ")");
    return;
  }
  std::string path;
  for (int number = 1; number <= 999 && path.empty(); ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "-%03d.png", number);
    const std::string candidate = folder + "/" + name_ + name;
    if (std::FILE* existing = std::fopen(candidate.c_str(), "rb")) {
      std::fclose(existing);
      continue;
    }
    path = candidate;
  }
  if (path.empty()) {
    const std::string taken = name_ + "-001.png to -999.png are all taken in " + folder;
    std::cerr << name_ << ": cannot save the screen: " << taken << '\n';
    flash("not saved: " + taken);
    return;
  }
  std::string bytes, reason;
  if (!encode_png(shown_.data(), shown_width_, shown_height_, bytes)) {
    reason = "the picture could not be encoded";
  } else if (write_whole_file(path, bytes, reason)) {
    std::cerr << name_ << ": saved the screen as " << path << '\n';
    flash("saved " + path);
    return;
  }
  std::cerr << name_ << ": cannot save the screen as " << path << ": " << reason << '\n';
  flash("not saved as " + path + ": " + reason);
}

void Window::flash(const std::string& message) { marks_.flash(message); }

void Window::show_title() {
  if (const std::string title = marks_.new_title({ended_, pacer_.paused(), pacer_.pace()}); !title.empty())
    port_->set_title(title);
}

}  // namespace display::detail
