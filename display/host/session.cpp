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
#include "display/faults.h"
#include "display/host/options.h"
#include "display/host/overlay.h"
#include "display/host/page.h"
#include "display/port.h"
#include "private/frames.h"
#include "private/history.h"
#include "private/outputs.h"
#include "private/platform.h"
#include "private/signals.h"
#include "private/window.h"

namespace display {
namespace detail {

namespace {

// The window of the run under way, if it has one, and its session's keys.
Window* the_window = nullptr;
History* the_history = nullptr;
// Whether the keyboard takes over in a window once a key script has run out.
bool keyboard_after_script = true;
// The poll of the last drawing or event in the window of the run that ended.
long long last_change_of_ended_run = 0;

class Session final : public core::Host {
 public:
  Session(Window* window, History& history) : window_(window), history_(history) {}

  int frame_due(bool screen_changed) override { return window_->frame_due(screen_changed); }
  // A run again to an earlier picture shows nothing: no frame, no screenshot.
  void polled(long long poll) override {
    if (!running_again()) poll_frame(poll);
  }
  void wait_begins() override {
    if (!running_again()) numbered_screenshot();
  }
  void key_taken(KeyString key, long long gate) override {
    record_key(key, gate);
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

 private:
  bool running_again() const { return window_ && window_->running_again(); }

  Window* window_;
  History& history_;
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

  Outputs& s = outputs();
  s = Outputs{};
  s.name = name;
  // From here on a signal ends the program as a closed window does.
  catch_signals();
  // Everything that can refuse the run comes before any file is begun: the
  // window, then the animation (under a temporary name, dropped on a
  // refusal), then the recording, the one file opened in place.
  std::unique_ptr<Window> window;
  std::unique_ptr<FrameRecorder> frames;
  bool ready = true;
  if (!options->headless) {
    end_at_once_on_signal(true);
    auto port = setup.port ? setup.port() : open_port({name, options->scale, options->fullscreen}, error);
    end_at_once_on_signal(false);
    if (port) {
      window = std::make_unique<Window>(std::move(port), name, options->pace, options->fullscreen, setup.input,
                                        setup.glosses);
    } else {
      error = std::string(name) + ": " + error;
      ready = false;
    }
  }
  if (ready && options->record_frames) {
    frames = open_frame_recorder(*options->record_frames, error);
    if (!frames) {
      error = std::string(name) + ": " + error;
      ready = false;
    }
  }
  if (ready && options->record_keys) ready = open_recording(*options->record_keys, error);
  if (!ready) {
    frames.reset();
    window.reset();
    release_signals();
    outcome.status = 2;
    outcome.error = error;
    return outcome;
  }
  s.frames = frames.get();
  if (window) s.idle_report = idle_report_path(*options);
  s.frame_every = options->frame_every;
  s.screenshot = options->screenshot;
  s.numbered_shots = s.screenshot && has_number_place(*s.screenshot);

  History history(setup.picture_keys);
  if (window) window->set_history(&history, recording_rewindable());
  Session session(window.get(), history);
  core::RunSettings settings;
  settings.scripted = options->headless || options->keys.has_value();
  if (script) settings.script = std::move(*script);
  settings.keyboard_after_script = window && keyboard_after_script;
  settings.frames_due = window != nullptr;
  settings.polls_heard = frames != nullptr;
  const bool scripted = settings.scripted;
  core::begin_run(session, std::move(settings));
  the_window = window.get();
  the_history = &history;

  faults::clear();
  bool error_shown = false;
  for (bool again = true; again;) {
    again = false;
    try {
      program();
      check_faults();
      // Ended by itself in a window, with a screen the user has not had the
      // chance to look at (a key script's run ends as headless).
      if (window && !scripted && core::drawn_since_key()) {
        window->present_now();
        window->hold_final_screen([] { return signal_received != 0; });
      }
    } catch (const core::ProgramEnd&) {
    } catch (const core::RunTimeError& e) {
      outcome.status = 1;
      outcome.error = "run-time error: " + e.message;
      if (window) {
        // A user at the window sees it there too, on the last text row, until
        // a key or the window's close; the screen is then put back as the
        // program left it, for the screenshot and the text dump. A page's
        // scripted run (the keyboard does not take over there) shows it
        // without waiting for a key.
        const bool wait = !scripted || keyboard_after_script;
        core::with_last_row(outcome.error, [&] { window->show_until_key(wait); });
        error_shown = true;
      }
    }
    // Back or Forward: the program from its start again, with the keys of
    // the picture asked for as its script, the keyboard taking over after
    // them, the recording written again from its start.
    if (const auto keys = window ? window->take_again() : std::nullopt) {
      history.restart(*keys);
      rewind_recording();
      core::end_run();
      core::RunSettings again_settings;
      std::string script_error;
      again_settings.script = parse_key_script(history.script(*keys), script_error).value_or(std::vector<ScriptKey>{});
      again_settings.keyboard_after_script = true;
      again_settings.frames_due = true;
      again_settings.polls_heard = frames != nullptr;
      core::begin_run(session, std::move(again_settings));
      window->begin_again();
      faults::clear();
      outcome.status = 0;
      outcome.error.clear();
      error_shown = false;
      again = true;
    }
  }
  faults::clear();
  // A window whose display went away ends the run as a closed one does.
  if (window && !window->lost().empty())
    outcome.error += (outcome.error.empty() ? "" : "\n") + std::string(name) + ": " + window->lost();
  // The last picture as the program left it (a page keeps showing it; a
  // window closes), unless it shows the error.
  if (window && !error_shown) window->present_now();

  final_screenshot();
  if (frames) {
    frames->add(core::pixels(), last_frame_cs);
    if (!frames->finish(error)) output_failed(std::string(name) + ": " + error);
    s.frames = nullptr;
  }
  outcome.text = core::text_dump();
  if (options->text_dump) write_text_dump(*options->text_dump, outcome.text);
  close_recording();
  release_signals();
  outcome.output_errors = std::move(s.output_errors);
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
  if (window) last_change_of_ended_run = window->polls_at_last_change();
  the_window = nullptr;
  the_history = nullptr;
  return outcome;
}

}  // namespace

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

void set_keyboard_after_script(bool takes_over) { detail::keyboard_after_script = takes_over; }

bool settled() {
  if (the_window) return the_window->settled(core::polls(), idle_poll_limit);
  return core::polls() - last_change_of_ended_run >= idle_poll_limit;
}

long long polls() { return core::polls(); }

std::string screen_text() { return core::text_dump(); }

long long keys_taken() { return the_history ? static_cast<long long>(the_history->at()) : 0; }

long long picture() { return the_history ? static_cast<long long>(the_history->picture()) : 0; }

bool running_again() { return the_window && the_window->running_again(); }

bool go_to_picture(long long picture) {
  if (!the_window || !the_history || picture < 0) return false;
  const auto keys = the_history->picture_start(static_cast<std::size_t>(picture));
  if (!keys) return false;
  the_window->go_to(*keys, picture < static_cast<long long>(the_history->picture()) ? "back" : "forward");
  return true;
}

std::string where(int x, int y, bool pointer) {
  const PlaneView* view = core::plane_view();
  if (!view) return {};
  const int at[2] = {x, y};
  std::string text;
  for (const std::string& line : host::where_lines(*view, core::progress(), pointer ? at : nullptr))
    text += (text.empty() ? "" : "\n") + line;
  return text;
}

std::string recorded() {
  // The recording is written as the keys come: its file holds them all.
  std::string text;
  if (std::FILE* in = std::fopen(outputs().record_path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace page

}  // namespace display
