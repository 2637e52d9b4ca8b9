#include "display/host/options.h"

#include <algorithm>
#include <iterator>

#include "private/outputs.h"

namespace display {

using detail::valid_shot_pattern;

std::string usage_text(const char* name) { return help_text(About{.name = name}); }

namespace {

// Every option the parser below takes (keep the two in step).
const char* const option_names[] = {"--headless",    "--keys",          "--screenshot",  "--text-dump",
                                    "--record-keys", "--record-frames", "--frame-every", "--pace",
                                    "--scale",       "--fullscreen",    "--help",        "-h",
                                    "--version"};

// One of the options above, on its own or with =VALUE.
bool is_option(const std::string& arg) {
  const std::string name = arg.substr(0, arg.starts_with("--") ? arg.find('=') : std::string::npos);
  return std::find(std::begin(option_names), std::end(option_names), name) != std::end(option_names);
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
      error = i + 1 < args.size() ? needs + " (found the option " + args[i + 1] + " instead)" : needs;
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
               option == "--scale" || option == "--record-frames" || option == "--frame-every" || option == "--pace") {
      const auto v = take_value();
      if (!v) return std::nullopt;
      if (option == "--keys") options.keys = *v;
      if ((option == "--text-dump" || option == "--record-keys" || option == "--screenshot") && v->empty()) {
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
        bool good = !v->empty() && v->size() <= 9;
        for (const char c : *v) {
          if (c < '0' || c > '9') good = false;
          n = n * 10 + (c - '0');
        }
        if (*v == "full") {
          n = 0;
        } else if (!good || n < 1) {
          error = "bad --pace \"" + *v + "\" (expected display calls a second, 1 or more, or full)";
          return std::nullopt;
        }
        options.pace = n;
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
        if (!valid_shot_pattern(*v)) {
          error = "bad --screenshot file name \"" + *v +
                  "\" (% may only stand in it as %%, or once as %d, %Nd or %0Nd" +
                  " for the picture's number, N at most " + std::to_string(detail::widest_number) + ")";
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

}  // namespace display
