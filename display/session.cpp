// The run of a program: the options and the key script taken, the screen
// set up, the program run to its end or its fault, the files written.
#include "display/private/session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cfenv>
#include <iostream>

#include "display/private/frames.h"
#include "display/private/options.h"
#include "display/private/outputs.h"
#include "display/private/signals.h"
#include "display/private/state.h"
#include "display/private/text.h"

namespace display {
namespace detail {

namespace {

// A user at the window sees a run-time error there too, on the last text
// row, until a key or the window's close; the screen is then put back as the
// program left it, for the screenshot and the text dump. A scripted run in a
// back end that holds its last frame (the page) shows it without waiting.
void show_error_in_window(const std::string& line, bool wait) {
  State& s = state();
  const Pixels pixels = s.pixels;
  const auto cells = s.cells;
  const auto text_cells = s.text_cells;
  const int row = s.row, column = s.column;
  try {
    move_cursor(rows_in_mode(), 1);
    // Column 80 stays free: printing there would move on to the next row.
    std::string shown = line.substr(0, text_columns - 1);
    shown.resize(text_columns - 1, ' ');
    print_text(shown);
    present_now();
    std::deque<KeyString> keys;
    while (wait && keys.empty() && s.backend->wait(keys, 16)) check_signal();
  } catch (const ProgramEnd&) {
  }
  s.pixels = pixels;
  s.cells = cells;
  s.text_cells = text_cells;
  s.row = row;
  s.column = column;
}

// Descriptors 0, 1 and 2 that the process was started without are opened
// on /dev/null, so that no file or socket opened later (the display's
// connection) takes one of them and receives what is meant for stderr.
void open_missing_standard_streams() {
  for (;;) {
    const int file = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (file < 0) return;
    if (file > 2) {
      close(file);
      return;
    }
    // Kept open, and not closed in a program the process runs.
    fcntl(file, F_SETFD, 0);
  }
}

}  // namespace

}  // namespace detail

using namespace detail;

Outcome run_session(const std::vector<std::string>& args, const Program& program, const char* name) {
  Outcome outcome;
  std::string error;
  auto options = parse_options(args, error);
  if (options && options->keys_file && !options->help && !options->version) {
    std::string script_text;
    if (!read_key_file(*options->keys_file, script_text, error)) {
      outcome.status = 2;
      outcome.error = std::string(name) + ": cannot read key script " + *options->keys_file + ": " + error;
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
    std::cout << (options->help ? usage_text(name) : version_text(name));
    return outcome;
  }

  if (!check_outputs(*options, name, error)) {
    outcome.status = 2;
    outcome.error = error;
    return outcome;
  }

  reset_state();
  State& s = state();
  s.name = name;
  // From here on a signal ends the program as a closed window does.
  catch_signals();
  // Everything that can refuse the run comes before any file is begun: the
  // window, then the animation (under a temporary name, dropped on a
  // refusal), then the recording, the one file opened in place.
  std::unique_ptr<Backend> window;
  std::unique_ptr<FrameRecorder> frames;
  bool ready = true;
  if (!options->headless) {
    end_at_once_on_signal(true);
    window = make_window_backend({name, options->scale, options->fullscreen, options->pace}, error);
    end_at_once_on_signal(false);
    if (!window) {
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
  s.frame_every = options->frame_every;
  s.backend = window.get();
  s.scripted = options->headless || options->keys.has_value();
  if (script) s.script = std::move(*script);
  s.screenshot = options->screenshot;
  s.numbered_shots = s.screenshot && has_number_place(*s.screenshot);

  faults::clear();
  bool error_shown = false;
  try {
    program();
    check_faults();
    // Ended by itself in a window, with a screen the user has not had the
    // chance to look at (a key script's run ends as headless).
    if (s.backend && !s.scripted && s.drawn_since_key) {
      present_now();
      s.backend->hold_final_screen([] { return signal_received != 0; });
    }
  } catch (const ProgramEnd&) {
  } catch (const RunTimeError& e) {
    outcome.status = 1;
    outcome.error = "run-time error: " + e.message;
    if (s.backend) {
      // A page's scripted run (the keyboard does not take over there) shows
      // it without waiting for a key.
      show_error_in_window(outcome.error, !s.scripted || s.backend->keyboard_after_script());
      error_shown = true;
    }
  }
  faults::clear();
  // A window whose display went away ends the run as a closed one does.
  if (window && !window->lost().empty())
    outcome.error += (outcome.error.empty() ? "" : "\n") + std::string(name) + ": " + window->lost();
  // The last picture as the program left it (a page keeps showing it; a
  // window closes), unless it shows the error.
  if (s.backend && !error_shown) present_now();

  final_screenshot();
  if (frames) {
    frames->add(s.pixels, last_frame_cs);
    if (!frames->finish(error)) output_failed(std::string(name) + ": " + error);
    s.frames = nullptr;
  }
  outcome.text = text_dump();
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
  outcome.pixels = s.pixels;
  outcome.text_mode = s.text_mode;
  outcome.polls = s.polls;
  outcome.waits = s.waits;
  s.backend = nullptr;
  return outcome;
}

int run_program(int argc, char** argv, const About& about, const Program& program) {
  open_missing_standard_streams();
  std::string error;
  const auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (options && options->help) {
    std::cout << help_text(about);
    return 0;
  }
  return run_program(argc, argv, about.name, program);
}

int run_program(int argc, char** argv, const char* name, const Program& program) {
  open_missing_standard_streams();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Outcome outcome = run_session(args, program, name);
  for (const std::string& line : outcome.output_errors) std::cerr << line << '\n';
  if (!outcome.error.empty()) std::cerr << outcome.error << '\n';
  if (outcome.signal != 0) {
    std::cerr.flush();
    end_process_by(outcome.signal);
  }
  return outcome.status;
}

}  // namespace display
