// The platform options every program takes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/about.h"
#include "display/screen.h"

namespace display {

struct Options {
  bool headless = false;
  std::optional<std::string> keys;        // the key script
  std::optional<std::string> keys_file;   // the file it is read from ("-": standard input)
  std::optional<std::string> screenshot;  // PNG path, may hold %d
  std::optional<std::string> text_dump;
  std::optional<std::string> record_keys;
  std::optional<std::string> record_frames;  // animated GIF path
  long frame_every = 1;                      // key polls between frames
  int scale = 0;                             // 0: the largest whole factor that fits, at most 2
  long pace = 0;                             // the window's starting display calls a second; 0: full
  bool fullscreen = false;
  bool help = false;
  bool version = false;
};

// Parses the platform options; on failure returns nullopt and sets error.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
// The key script of --keys-file, read whole (at most largest_key_file
// bytes); on failure false and the reason.
inline constexpr std::size_t largest_key_file = std::size_t{64} << 20;
bool read_key_file(const std::string& path, std::string& script, std::string& error);
// The whole of --help (usage_text: without the program's own lines), the
// one line shown after a bad option (without a newline), and --version.
std::string help_text(const About& about);
std::string usage_text(const char* name);
std::string usage_line(const char* name);
std::string version_text(const char* name);

}  // namespace display
