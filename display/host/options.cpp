#include "display/host/options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "display/core/nearest.h"
#include "private/outputs.h"
#include "private/platform.h"

namespace display {

using detail::shown_name;
using detail::valid_shot_pattern;

std::string usage_text(const char* name) { return help_text(About{.name = name}); }

namespace {

// Every option the parser below takes (keep the two in step).
const char* const option_names[] = {"--headless",  "--keys",        "--keys-file",     "--screenshot",
                                    "--text-dump", "--record-keys", "--record-frames", "--frame-every",
                                    "--pace",      "--scale",       "--fullscreen",    "--help",
                                    "-h",          "--version"};

// One of the options above, on its own or with =VALUE.
bool is_option(const std::string& arg) {
  const std::string name = arg.substr(0, arg.starts_with("--") ? arg.find('=') : std::string::npos);
  return std::find(std::begin(option_names), std::end(option_names), name) != std::end(option_names);
}

// The option a mistyped one stands for: " did you mean --headless?" for
// "--headles", "-headless" or "--HEADLESS"; the options it begins when it is
// the start of more than one ("--record"); empty when none is near.
std::string option_hint(const std::string& arg) {
  const auto core = [](std::string_view name) {
    name = name.substr(0, name.find('='));
    while (name.starts_with('-')) name.remove_prefix(1);
    return name;
  };
  const std::string_view typed = core(arg);
  if (typed.empty()) return "";
  // One edit in a short name, two in a longer one, from one option only.
  std::size_t best = typed.size() <= 4 ? 1 : 2;
  std::string nearest;
  bool unique = false;
  std::vector<std::string_view> begun;
  for (const char* const option : option_names) {
    const std::string_view name = core(option);
    // -h is one letter: any other letter is one edit from it.
    if (name.size() < 2 && name != typed) continue;
    const std::size_t d = edit_distance(typed, name);
    if (d < best || (d == best && nearest.empty())) {
      best = d;
      nearest = option;
      unique = true;
    } else if (d == best) {
      unique = false;
    }
    if (typed.size() >= 3 && name.size() > typed.size() && name.starts_with(typed)) begun.push_back(option);
  }
  if (unique && nearest != arg) return "; did you mean " + nearest + "?";
  if (begun.empty()) return "";
  std::string hint = "; did you mean ";
  for (std::size_t i = 0; i < begun.size(); ++i)
    hint += std::string(i == 0 ? "" : i + 1 == begun.size() ? " or " : ", ") + std::string(begun[i]);
  return hint + "?";
}

// A count of 1 to 999,999,999: digits only, leading zeros allowed (as in a
// gate); read with the bound checked first, so no length overflows.
bool read_count(const std::string& digits, long& n) {
  n = 0;
  if (digits.empty()) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    if (n > 999'999'999) return false;
  }
  return n >= 1;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> value;
    if (const auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    // A value that is itself one of the options means the value was left
    // out (no key script begins with "-" followed by more, no sane file
    // name is an option's name).
    auto take_value = [&]() -> std::optional<std::string> {
      if (value) return value;
      const std::string needs = "option " + option + (option == "--keys" ? " needs a key script" : " needs a value");
      if (i + 1 < args.size() && !is_option(args[i + 1])) return args[++i];
      error = i + 1 < args.size() ? needs + " (found the option " + shown_name(args[i + 1]) + " instead)" : needs;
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
    } else if (option == "--keys" || option == "--keys-file" || option == "--screenshot" || option == "--text-dump" ||
               option == "--record-keys" || option == "--scale" || option == "--record-frames" ||
               option == "--frame-every" || option == "--pace") {
      const auto v = take_value();
      if (!v) return std::nullopt;
      if (option == "--keys") options.keys = *v;
      if (option == "--keys-file") options.keys_file = *v;
      if ((option == "--text-dump" || option == "--record-keys" || option == "--screenshot" ||
           option == "--keys-file") &&
          v->empty()) {
        error = "option " + option + " needs a file name";
        return std::nullopt;
      }
      if (option == "--text-dump") options.text_dump = *v;
      if (option == "--record-keys") options.record_keys = *v;
      if (option == "--record-frames") {
        if (v->empty()) {
          error = "option --record-frames needs a file name";
          return std::nullopt;
        }
        options.record_frames = *v;
      }
      if (option == "--pace") {
        long n = 0;
        const bool good = read_count(*v, n);
        if (*v == "full") {
          n = 0;
        } else if (!good) {
          error = "bad --pace \"" + shown_name(*v) + "\" (expected display calls a second, 1 or more, or full)";
          return std::nullopt;
        }
        options.pace = n;
      }
      if (option == "--frame-every") {
        long n = 0;
        if (!read_count(*v, n)) {
          error = "bad --frame-every \"" + shown_name(*v) + "\" (expected a number of key polls, 1 or more)";
          return std::nullopt;
        }
        options.frame_every = n;
      }
      if (option == "--screenshot") {
        if (!valid_shot_pattern(*v)) {
          error = "bad --screenshot file name \"" + shown_name(*v) +
                  "\" (% may only stand in it as %%, or once as %d, %Nd or %0Nd" +
                  " for the picture's number, N at most " + std::to_string(detail::widest_number) + ")";
          return std::nullopt;
        }
        options.screenshot = *v;
      }
      if (option == "--scale") {
        if (v->size() != 1 || (*v)[0] < '1' || (*v)[0] > '8') {
          error = "bad --scale \"" + shown_name(*v) + "\" (expected 1 to 8)";
          return std::nullopt;
        }
        options.scale = (*v)[0] - '0';
      }
    } else {
      error = "unknown option \"" + shown_name(args[i]) + "\"" + option_hint(args[i]);
      return std::nullopt;
    }
  }
  if (options.keys && options.keys_file) {
    error = "options --keys and --keys-file cannot both be given";
    return std::nullopt;
  }
  return options;
}

bool read_key_file(const std::string& path, std::string& script, std::string& error) {
  const bool standard_input = path == "-";
  // The bytes as they are (no CR LF made LF).
  const int file = standard_input ? detail::standard_input_as_bytes() : detail::open_for_reading(path);
  if (file < 0) {
    error = std::strerror(errno);
    return false;
  }
  script.clear();
  // A regular file too long is refused before any of it is read (the web
  // page's module, whose memory is its heap, would run out holding it); one
  // that fits is read into room made for it at once.
  struct stat about = {};
  if (fstat(file, &about) == 0 && S_ISREG(about.st_mode) && about.st_size > 0) {
    if (static_cast<unsigned long long>(about.st_size) > largest_key_file) {
      error = "longer than " + std::to_string(largest_key_file >> 20) + " MiB";
      if (!standard_input) close(file);
      return false;
    }
    script.reserve(static_cast<std::size_t>(about.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(file, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error = std::strerror(errno);
      break;
    }
    // A device that never ends (/dev/zero) is refused, not read forever.
    if (script.size() + static_cast<std::size_t>(n) > largest_key_file) {
      error = "longer than " + std::to_string(largest_key_file >> 20) + " MiB";
      break;
    }
    script.append(buffer, static_cast<std::size_t>(n));
  }
  if (!standard_input) close(file);
  return error.empty();
}

}  // namespace display
