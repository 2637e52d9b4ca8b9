// Running a program in-process: the platform options, the key script, the
// screenshot and the text dump. run_program (screen.h) is built on this;
// tests call run_session to run a whole program and look at its screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/console.h"
#include "display/screen.h"

namespace display {

using Pixels = std::array<std::uint8_t, screen_width * screen_height>;

struct Options {
  bool headless = false;
  std::optional<std::string> keys;        // the key script
  std::optional<std::string> screenshot;  // PNG path, may hold %d
  std::optional<std::string> text_dump;
  std::optional<std::string> record_keys;
  std::optional<std::string> record_frames;  // animated GIF path
  long frame_every = 1;                      // key polls between frames
  int scale = 0;                             // 0: the largest whole factor that fits, at most 2
  bool fullscreen = false;
  bool help = false;
  bool version = false;
};

// Parses the platform options; on failure returns nullopt and sets error.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
// The whole of --help (usage_text: without the program's own lines), the
// one line shown after a bad option, and --version.
std::string help_text(const About& about);
std::string usage_text(const char* name);
std::string usage_line(const char* name);
std::string version_text(const char* name);

// One key of a script, held back until poll_key call number `gate` (0: none).
struct ScriptKey {
  KeyString key;
  long gate = 0;
  bool operator==(const ScriptKey&) const = default;
};
std::optional<std::vector<ScriptKey>> parse_key_script(std::string_view script, std::string& error);
// The script form of one key ("F7", "Enter", "x", "\"\\\"\"", ...).
// Empty for an extended key that has no name in scripts.
std::string key_token(KeyString key);

struct Outcome {
  int status = 0;     // the exit status
  std::string error;  // the message written to stderr, if any
  Pixels pixels{};    // the graphics screen at the end
  std::string text;   // the text dump at the end
  bool text_mode = false;
  long polls = 0;  // calls of poll_key
  int waits = 0;   // blocking waits begun: wait_keys and read_number calls
  int pixel(int column, int row) const { return pixels[row * screen_width + column]; }
};

// Runs the program as run_program would with these arguments (the program
// name not included) and returns what happened. Writes the files that the
// options ask for.
Outcome run_session(const std::vector<std::string>& args, const Program& program, const char* name);

// PNG with a 16-entry palette in colour-number order.
bool write_png(const std::string& path, const Pixels& pixels, std::string& error);
bool read_png(const std::string& path, Pixels& pixels, std::string& error);

// Numbers as print_number and print_formatted print them; read_number's parse.
std::string number_text(float value);
std::string number_text(double value);
std::string formatted_text(std::string_view picture, double value);
// Returns false when the number overflows the double range.
bool parse_number(std::string_view line, double& value);

}  // namespace display
