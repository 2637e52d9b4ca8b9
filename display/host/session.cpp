// The run of a program: the options and the key script taken, the screen
// set up, the program run to its end or its fault, the files written. The
// session is the host the core tells what happens.
#include "display/host/session.h"

#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "display/arithmetic.h"
#include "display/core/run.h"
#include "display/host/options.h"
#include "display/host/overlay.h"
#include "display/host/page.h"
#include "display/numbers/faults.h"
#include "display/ports/port.h"
#include "private/frames.h"
#include "private/history.h"
#include "private/input_queue.h"
#include "private/kept_port.h"
#include "private/outputs.h"
#include "private/platform.h"
#include "private/signals.h"
#include "private/window.h"

namespace display {
namespace detail {

namespace {

// The signals taken for a run, given back by the destructor if not before.
class SignalsTaken {
 public:
  SignalsTaken() { catch_signals(); }
  ~SignalsTaken() { release(); }
  SignalsTaken(const SignalsTaken&) = delete;
  SignalsTaken& operator=(const SignalsTaken&) = delete;
  void release() {
    if (taken_) release_signals();
    taken_ = false;
  }

 private:
  bool taken_ = true;
};

// The key recording open for a run, closed by the destructor if not before
// (its errors then go unreported: the run was refused, or it failed).
class RecordingOpen {
 public:
  explicit RecordingOpen(Outputs& outputs) : outputs_(outputs) {}
  ~RecordingOpen() { close(); }
  RecordingOpen(const RecordingOpen&) = delete;
  RecordingOpen& operator=(const RecordingOpen&) = delete;
  bool open(const std::string& path, std::string& error) { return open_ = outputs_.open_recording(path, error); }
  void close() {
    if (open_) outputs_.close_recording();
    open_ = false;
  }

 private:
  Outputs& outputs_;
  bool open_ = false;
};

// A run of a program: the host the core tells what happens, and what a page
// asks after (its page::Run). It owns what it opens (the files it writes,
// the signals, the window, the animation, the key recording, the session's
// keys), in that order, each released by its destructor, which also takes
// it off its page.
class Session final : public core::Host, public page::Run {
 public:
  Session(const char* name, const Options& options, const SessionSetup& setup)
      : name_(name),
        options_(options),
        setup_(setup),
        page_(setup.page),
        recording_(outputs_),
        history_(setup.picture_keys) {
    outputs_.name = name;
    if (page_) page_->recording_at({});
  }
  ~Session() {
    if (page_ && page_->under_way() == this) page_->under_way(nullptr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Everything that can refuse the run comes before any file is begun: the
  // window, then the animation (under a temporary name, dropped on a
  // refusal), then the recording, the one file opened in place. False with
  // the line to show.
  bool open(std::string& error);
  // Runs the program to its end (again and again where Back or Forward asks
  // for it), then writes the files; the outcome's status and messages.
  template <typename Report>
  void run(const Program& program, std::optional<std::vector<ScriptKey>> script, Report& outcome);

  int frame_due(bool screen_changed) override { return window_->frame_due(screen_changed); }
  // A run again to an earlier picture shows nothing: no frame, no screenshot.
  void polled(long long poll) override {
    if (!running_again()) outputs_.poll_frame(poll);
  }
  void wait_begins() override {
    if (!running_again()) outputs_.numbered_screenshot();
  }
  void key_taken(KeyString key, long long gate) override {
    outputs_.record_key(key, gate);
    history_.taken(key, gate, core::waiting() == core::Waiting::number);
  }
  void wait_for_typed() override {
    // Headless every run is scripted: the core ends it when the script runs out.
    if (!window_) throw core::ProgramEnd{};
    window_->wait_for_typed();
  }
  void tone(int hz, int duration_ms) override {
    if (window_) window_->tone(hz, duration_ms);
  }
  void keys_wanted() override {
    if (window_) window_->keys_wanted();
  }

  // The page's questions, while the run is under way.
  bool in_window() const override { return window_ != nullptr; }
  bool settled() const override { return window_->settled(core::polls(), idle_poll_limit); }
  long long keys_taken() const override { return static_cast<long long>(history_.at()); }
  long long picture() const override { return static_cast<long long>(history_.picture()); }
  bool running_again() const override { return window_ && window_->running_again(); }
  bool go_to_picture(long long picture) override;
  bool waits_for_any_key() const override { return window_ && detail::waits_for_any_key() && core::drawn_since_key(); }

 private:
  // The files the run writes at its end, each failure one line of them.
  void write_files(std::string& text);

  // The keyboard takes over after a script unless the page says otherwise.
  bool keyboard_after_script() const { return !page_ || page_->keyboard_after_script(); }

  const char* const name_;
  const Options& options_;
  const SessionSetup& setup_;
  page::Page* const page_;
  Outputs outputs_;
  // From here on a signal ends the program as a closed window does.
  SignalsTaken signals_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<FrameRecorder> frames_;
  RecordingOpen recording_;
  History history_;
};

// The text on standard output, all of it, or false with the system's
// reason (a full device, a pipe whose reader has gone).
bool print_to_standard_output(std::string_view text, std::string& reason) {
  std::cout.flush();
  while (!text.empty()) {
    const ssize_t n = write(1, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = n < 0 ? std::strerror(errno) : "nothing written";
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// What a run tells run_program: an Outcome without the screen, which a
// program's own run has no use for (an Outcome's copy of it would be a
// screen's worth of fresh stack pages at every start).
struct Ended {
  int status = 0;
  int signal = 0;
  std::string error;
  std::vector<std::string> output_errors;
  std::string text;
  bool text_mode = false;
  long long polls = 0;
  int waits = 0;
};

}  // namespace

}  // namespace detail

using namespace detail;

namespace {

// The run of run_session, told as an Outcome or as an Ended.
template <typename Report>
Report run_and_report(const std::vector<std::string>& args, const Program& program, const char* name,
                      const SessionSetup& setup) {
  Report outcome;
  std::string error;
  auto options = parse_options(args, error);
  if (options && options->keys_file && !options->help && !options->version) {
    std::string script_text;
    if (!read_key_file(*options->keys_file, script_text, error)) {
      outcome.status = 2;
      outcome.error = std::string(name) + ": cannot read key script " + shown_name(*options->keys_file) + ": " + error;
      return outcome;
    }
    options->keys = std::move(script_text);
  }
  std::optional<std::vector<ScriptKey>> script;
  if (options && options->keys) script = parse_key_script(*options->keys, error);
  if (!options || (options->keys && !script)) {
    outcome.status = 2;
    outcome.error = std::string(name) + ": " + error + "\n" + usage_line(name);
    return outcome;
  }
  if (options->help || options->version) {
    if (!print_to_standard_output(options->help ? usage_text(name) : version_text(name), error)) {
      outcome.status = 3;
      outcome.error = std::string(name) + ": cannot write to standard output: " + error;
    }
    return outcome;
  }

  if (!check_outputs(*options, name, error)) {
    outcome.status = 2;
    outcome.error = error;
    return outcome;
  }

  Session session(name, *options, setup);
  if (!session.open(error)) {
    outcome.status = 2;
    outcome.error = error;
    return outcome;
  }
  session.run(program, std::move(script), outcome);
  return outcome;
}

}  // namespace

namespace detail {
namespace {

bool Session::open(std::string& error) {
  if (!options_.headless) {
    end_at_once_on_signal(true);
    auto port = open_kept_port(
        [&] { return setup_.port ? setup_.port() : open_port({name_, options_.scale, options_.fullscreen}, error); });
    end_at_once_on_signal(false);
    if (!port) {
      error = std::string(name_) + ": " + error;
      return false;
    }
    window_ = std::make_unique<Window>(std::move(port), name_, options_.pace, options_.fullscreen, setup_.input,
                                       setup_.glosses);
  }
  if (options_.record_frames) {
    frames_ = open_frame_recorder(*options_.record_frames, error);
    if (!frames_) {
      error = std::string(name_) + ": " + error;
      return false;
    }
  }
  if (options_.record_keys && !recording_.open(*options_.record_keys, error)) return false;
  if (page_) page_->recording_at(outputs_.record_path);
  outputs_.frames = frames_.get();
  outputs_.frame_every = options_.frame_every;
  outputs_.screenshot = options_.screenshot;
  outputs_.numbered_shots = outputs_.screenshot && has_number_place(*outputs_.screenshot);
  if (window_) {
    if (const auto report = idle_report_path(options_)) window_->report_idle_to(*report);
    window_->set_history(&history_, outputs_.recording_rewindable());
  }
  return true;
}

template <typename Report>
void Session::run(const Program& program, std::optional<std::vector<ScriptKey>> script, Report& outcome) {
  core::RunSettings settings;
  settings.scripted = options_.headless || options_.keys.has_value();
  if (script) settings.script = std::move(*script);
  settings.keyboard_after_script = window_ && keyboard_after_script();
  settings.frames_due = window_ != nullptr;
  settings.polls_heard = frames_ != nullptr;
  const bool scripted = settings.scripted;
  core::begin_run(*this, std::move(settings));
  if (page_) page_->under_way(this);

  faults::clear();
  bool error_shown = false;
  for (bool again = true; again;) {
    again = false;
    try {
      program();
      core::check_all_faults();
      // Ended by itself in a window, with a screen the user has not had the
      // chance to look at (a key script's run ends as headless).
      if (window_ && !scripted && core::drawn_since_key()) {
        window_->present_now();
        window_->hold_final_screen([] { return signal_received != 0; });
      }
    } catch (const core::ProgramEnd&) {
    } catch (const core::RunTimeError& e) {
      outcome.status = 1;
      outcome.error = "run-time error: " + e.message;
      if (window_) {
        // A user at the window sees it there too, on the last text row, until
        // a key or the window's close; the screen is then put back as the
        // program left it, for the screenshot and the text dump. A page's
        // scripted run (the keyboard does not take over there) shows it
        // without waiting for a key.
        const bool wait = !scripted || keyboard_after_script();
        core::with_last_row(outcome.error, [&] { window_->show_until_key(wait); });
        error_shown = true;
      }
    }
    // Back or Forward: the program from its start again, with the keys of
    // the picture asked for as its script, the keyboard taking over after
    // them, the recording written again from its start.
    if (const auto keys = window_ ? window_->take_again() : std::nullopt) {
      history_.restart(*keys);
      outputs_.rewind_recording();
      core::end_run();
      core::RunSettings again_settings;
      std::string script_error;
      again_settings.script = parse_key_script(history_.script(*keys), script_error).value_or(std::vector<ScriptKey>{});
      again_settings.keyboard_after_script = true;
      again_settings.frames_due = true;
      again_settings.polls_heard = frames_ != nullptr;
      core::begin_run(*this, std::move(again_settings));
      window_->begin_again();
      faults::clear();
      outcome.status = 0;
      outcome.error.clear();
      error_shown = false;
      again = true;
    }
  }
  faults::clear();
  // A window whose display went away ends the run as a closed one does.
  if (window_ && !window_->lost().empty())
    outcome.error += (outcome.error.empty() ? "" : "\n") + std::string(name_) + ": " + window_->lost();
  // The last picture as the program left it (a page keeps showing it; a
  // window closes), unless it shows the error.
  if (window_ && !error_shown) window_->present_now();

  write_files(outcome.text);
  signals_.release();
  outcome.output_errors = std::move(outputs_.output_errors);
  // A file not written makes the run fail, a run-time error or not; a
  // signal's status tells a shell that the run was broken off.
  if (!outcome.output_errors.empty()) outcome.status = 3;
  if (signal_received != 0) {
    outcome.signal = signal_received;
    outcome.status = 128 + signal_received;
  }
  if constexpr (requires { outcome.pixels; }) outcome.pixels = core::pixels();
  outcome.text_mode = core::text_mode();
  outcome.polls = core::polls();
  outcome.waits = core::waits();
  core::end_run();
  if (page_) {
    if (window_) page_->window_changed_last_at(window_->polls_at_last_change());
    page_->under_way(nullptr);
  }
}

bool Session::go_to_picture(long long picture) {
  if (!window_ || picture < 0) return false;
  const auto keys = history_.picture_start(static_cast<std::size_t>(picture));
  if (!keys) return false;
  window_->go_to(*keys, picture < static_cast<long long>(history_.picture()) ? "back" : "forward");
  return true;
}

void Session::write_files(std::string& text) {
  outputs_.final_screenshot();
  if (frames_) {
    std::string error;
    frames_->add(core::pixels(), last_frame_cs);
    if (!frames_->finish(error)) outputs_.output_failed(std::string(name_) + ": " + error);
    outputs_.frames = nullptr;
  }
  text = core::text_dump();
  if (options_.text_dump) outputs_.write_text_dump(*options_.text_dump, text);
  recording_.close();
}

}  // namespace
}  // namespace detail

Outcome run_session(const std::vector<std::string>& args, const Program& program, const char* name,
                    const SessionSetup& setup) {
  return run_and_report<Outcome>(args, program, name, setup);
}

int run_program(int argc, char** argv, const About& about, const Program& program) {
  // File names and typed text in UTF-8, whatever the system's code page.
  argv = arguments_in_utf8(argc, argv);
  open_missing_standard_streams();
  ignore_broken_pipes();
  std::string error;
  const auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  // --help and --version run nothing, so a program's own check (the
  // explorer's worker count) does not stand in their way.
  const bool only_help = options && (options->help || options->version);
  if (!only_help && about.check && !about.check(error)) {
    std::cerr << about.name << ": " << error << '\n';
    return 2;
  }
  if (options && options->help) {
    if (!print_to_standard_output(help_text(about), error)) {
      std::cerr << about.name << ": cannot write to standard output: " << error << '\n';
      return 3;
    }
    return 0;
  }
  SessionSetup setup;
  if (about.input) setup.input = about.input;
  if (about.glosses) setup.glosses = about.glosses;
  if (about.picture_keys) setup.picture_keys = about.picture_keys;
  return run_program(argc, argv, about.name, program, setup);
}

int run_program(int argc, char** argv, const char* name, const Program& program) {
  return run_program(argc, argv, name, program, SessionSetup{});
}

int run_program(int argc, char** argv, const char* name, const Program& program, const SessionSetup& setup) {
  open_missing_standard_streams();
  ignore_broken_pipes();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Ended outcome = run_and_report<Ended>(args, program, name, setup);
  for (const std::string& line : outcome.output_errors) std::cerr << line << '\n';
  if (!outcome.error.empty()) std::cerr << outcome.error << '\n';
  if (outcome.signal != 0) {
    std::cerr.flush();
    end_process_by(outcome.signal);
  }
  return outcome.status;
}

namespace page {

bool Page::settled() const {
  if (run_ && run_->in_window()) return run_->settled();
  return core::polls() - polls_at_last_change_ >= idle_poll_limit;
}

long long Page::polls() const { return core::polls(); }

std::string Page::screen_text() const { return core::text_dump(); }

std::string Page::where(int x, int y, bool pointer) const {
  const PlaneView* view = core::plane_view();
  if (!view) return {};
  const int at[2] = {x, y};
  std::string text;
  for (const std::string& line : host::where_lines(*view, core::progress(), pointer ? at : nullptr))
    text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::string Page::recorded() const {
  // The recording is written as the keys come: its file holds them all.
  std::string text;
  if (std::FILE* in = std::fopen(recording_path_.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace page

}  // namespace display
