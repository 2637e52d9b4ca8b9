#include "display/session.h"

#include <png.h>

#include <cfenv>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "display/frames.h"
#include "display/state.h"

namespace display {
namespace detail {

State the_state;

void reset_state() {
  State& s = the_state;
  s = State{};
  s.cells.fill(' ');
  s.text_cells.fill(' ');
}

// Only %d (with flags and width, e.g. %02d) and %% may appear in a pattern:
// the path is built here, never handed to a printf-style formatter.
bool valid_shot_pattern(const std::string& pattern) {
  int number_places = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (++i < pattern.size() && pattern[i] == '%') continue;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') ++i;
    if (i >= pattern.size() || pattern[i] != 'd') return false;
    ++number_places;
  }
  return number_places <= 1;
}

std::string shot_path(const std::string& pattern, int number) {
  std::string path;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      path += pattern[i];
      continue;
    }
    if (pattern[++i] == '%') {
      path += '%';
      continue;
    }
    const bool zeros = pattern[i] == '0';
    int width = 0;
    for (; pattern[i] != 'd'; ++i) width = width * 10 + (pattern[i] - '0');
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), zeros ? '0' : ' ');
    path += digits;
  }
  return path;
}

namespace {

bool has_number_place(const std::string& pattern) { return shot_path(pattern, 1) != shot_path(pattern, 2); }

void write_screenshot(const std::string& path) {
  std::string error;
  if (!write_png(path, state().pixels, error)) std::cerr << error << '\n';
}

// A user at the window sees a run-time error there too, on the last text
// row, until a key or the window's close; the screen is then put back as the
// program left it, for the screenshot and the text dump.
void show_error_in_window(const std::string& line) {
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
    while (keys.empty() && s.backend->wait(keys, 16)) {
    }
  } catch (const ProgramEnd&) {
  }
  s.pixels = pixels;
  s.cells = cells;
  s.text_cells = text_cells;
  s.row = row;
  s.column = column;
}

}  // namespace

void numbered_screenshot() {
  State& s = state();
  if (s.screenshot && s.numbered_shots) write_screenshot(shot_path(*s.screenshot, ++s.shot_number));
  if (s.frames) s.frames->add(s.pixels, wait_frame_cs);
}

void poll_frame() {
  State& s = state();
  if (s.polls % s.frame_every == 0) s.frames->add(s.pixels, frame_cs);
}

}  // namespace detail

using namespace detail;

std::string usage_text(const char* name) { return help_text(About{name, "", ""}); }

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> value;
    if (const auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    auto take_value = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < args.size()) return args[++i];
      error = "option " + option + " needs a value";
      return std::nullopt;
    };
    auto flag = [&](bool& target) {
      if (value) {
        error = "option " + option + " takes no value";
        return false;
      }
      target = true;
      return true;
    };
    if (option == "--headless") {
      if (!flag(options.headless)) return std::nullopt;
    } else if (option == "--fullscreen") {
      if (!flag(options.fullscreen)) return std::nullopt;
    } else if (option == "--help" || option == "-h") {
      if (!flag(options.help)) return std::nullopt;
    } else if (option == "--version") {
      if (!flag(options.version)) return std::nullopt;
    } else if (option == "--keys" || option == "--screenshot" || option == "--text-dump" || option == "--record-keys" ||
               option == "--scale" || option == "--record-frames" || option == "--frame-every") {
      const auto v = take_value();
      if (!v) return std::nullopt;
      if (option == "--keys") options.keys = *v;
      if (option == "--text-dump") options.text_dump = *v;
      if (option == "--record-keys") options.record_keys = *v;
      if (option == "--record-frames") {
        if (v->empty()) {
          error = "option --record-frames needs a file name";
          return std::nullopt;
        }
        options.record_frames = *v;
      }
      if (option == "--frame-every") {
        long n = 0;
        bool good = !v->empty() && v->size() <= 9;
        for (const char c : *v) {
          if (c < '0' || c > '9') good = false;
          n = n * 10 + (c - '0');
        }
        if (!good || n < 1) {
          error = "bad --frame-every \"" + *v + "\" (expected a number of key polls, 1 or more)";
          return std::nullopt;
        }
        options.frame_every = n;
      }
      if (option == "--screenshot") {
        if (v->empty() || !valid_shot_pattern(*v)) {
          error = "bad --screenshot file name \"" + *v + "\" (only one %d, or %%, may stand in it)";
          return std::nullopt;
        }
        options.screenshot = *v;
      }
      if (option == "--scale") {
        if (v->size() != 1 || (*v)[0] < '1' || (*v)[0] > '8') {
          error = "bad --scale \"" + *v + "\" (expected 1 to 8)";
          return std::nullopt;
        }
        options.scale = (*v)[0] - '0';
      }
    } else {
      error = "unknown option \"" + args[i] + "\"";
      return std::nullopt;
    }
  }
  return options;
}

Outcome run_session(const std::vector<std::string>& args, const Program& program, const char* name) {
  Outcome outcome;
  std::string error;
  const auto options = parse_options(args, error);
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

  std::unique_ptr<FrameRecorder> frames;
  if (options->record_frames) {
    frames = open_frame_recorder(*options->record_frames, error);
    if (!frames) {
      outcome.status = 2;
      outcome.error = std::string(name) + ": " + error;
      return outcome;
    }
  }

  reset_state();
  State& s = state();
  s.frames = frames.get();
  s.frame_every = options->frame_every;
  std::unique_ptr<Backend> window;
  if (!options->headless) {
    window = make_window_backend(name, *options, error);
    if (!window) {
      outcome.status = 2;
      outcome.error = std::string(name) + ": " + error;
      return outcome;
    }
    s.backend = window.get();
  }
  s.scripted = options->headless || options->keys.has_value();
  if (script) s.script = std::move(*script);
  s.screenshot = options->screenshot;
  s.numbered_shots = s.screenshot && has_number_place(*s.screenshot);
  s.record_path = options->record_keys;

  std::feclearexcept(FE_ALL_EXCEPT);
  try {
    program();
    check_faults();
  } catch (const ProgramEnd&) {
  } catch (const RunTimeError& e) {
    outcome.status = 1;
    outcome.error = "run-time error: " + e.message;
    if (s.backend && !s.scripted) show_error_in_window(outcome.error);
  }
  std::feclearexcept(FE_ALL_EXCEPT);

  if (s.screenshot) write_screenshot(s.numbered_shots ? shot_path(*s.screenshot, ++s.shot_number) : *s.screenshot);
  if (frames) {
    frames->add(s.pixels, last_frame_cs);
    if (!frames->finish(error)) std::cerr << name << ": " << error << '\n';
    s.frames = nullptr;
  }
  outcome.text = text_dump();
  if (options->text_dump) {
    std::ofstream out(*options->text_dump, std::ios::binary);
    out << outcome.text;
    if (!out) std::cerr << name << ": cannot write " << *options->text_dump << '\n';
  }
  if (s.record_path) {
    std::ofstream out(*s.record_path, std::ios::binary);
    out << s.recorded << '\n';
    if (!out) std::cerr << name << ": cannot write " << *s.record_path << '\n';
  }
  outcome.pixels = s.pixels;
  outcome.text_mode = s.text_mode;
  outcome.polls = s.polls;
  outcome.waits = s.waits;
  s.backend = nullptr;
  return outcome;
}

int run_program(int argc, char** argv, const About& about, const Program& program) {
  std::string error;
  const auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (options && options->help) {
    std::cout << help_text(about);
    return 0;
  }
  return run_program(argc, argv, about.name, program);
}

int run_program(int argc, char** argv, const char* name, const Program& program) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Outcome outcome = run_session(args, program, name);
  if (!outcome.error.empty()) std::cerr << outcome.error << (outcome.error.ends_with('\n') ? "" : "\n");
  return outcome.status;
}

namespace {
// The window's palette, so that a window and a screenshot cannot disagree.
const std::array<png_color, 16> palette = [] {
  std::array<png_color, 16> colours{};
  for (int i = 0; i < 16; ++i)
    colours[i] = {static_cast<png_byte>(palette_rgb[i] >> 16), static_cast<png_byte>(palette_rgb[i] >> 8),
                  static_cast<png_byte>(palette_rgb[i])};
  return colours;
}();
}  // namespace

bool write_png(const std::string& path, const Pixels& pixels, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write screenshot " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "cannot write screenshot " + path;
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), 16);
  png_write_info(png, info);
  for (int row = 0; row < screen_height; ++row)
    png_write_row(png, const_cast<png_bytep>(pixels.data() + row * screen_width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool read_png(const std::string& path, Pixels& pixels, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    error = "bad PNG " + path;
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_image_width(png, info) != screen_width || png_get_image_height(png, info) != screen_height ||
      png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    error = "not a 640 x 480 palette PNG: " + path;
    return false;
  }
  for (int row = 0; row < screen_height; ++row) png_read_row(png, pixels.data() + row * screen_width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

}  // namespace display
