/*
 * Reads the command line into Options and loads key scripts. One table holds each option's names,
 * messages and help text, with either a flag to set or a function that checks and stores the
 * value; parse_options() looks every option up in it, and option_hint() searches the same table
 * for names close to an unknown one. Failures come back as a false or empty result with the reason
 * in error. read_key_file() is separate from the parsing and reads a file or standard input up to
 * a size limit.
 */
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
#include "private/option_table.h"
#include "private/outputs.h"
#include "private/platform.h"

namespace display {

using detail::shown_name;
using detail::valid_shot_pattern;

std::string usage_text(const char* name) { return help_text(About{.name = name}); }

namespace {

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
  // Zeros alone, as in "000", pass the loop and are refused here.
  return n >= 1;
}

bool file_name(const char* option, const std::string& value, std::string& error) {
  if (!value.empty()) return true;
  error = std::string("option ") + option + " needs a file name";
  return false;
}

using detail::OptionEntry;

// The columns are name, alias, placeholder for the value, what the message calls a missing value,
// flag, setter and help text. Each entry needs a flag or a setter: without a flag, parse_options()
// calls the setter with no test for null.
const OptionEntry options_taken[] = {
    {"--headless", nullptr, nullptr, nullptr, &Options::headless, nullptr,
     "draw into memory only: no window, no sound; keys come\n"
     "from --keys only"},
    {"--keys", nullptr, "SCRIPT", "a key script", nullptr,
     [](Options& o, const std::string& v, std::string&) {
       // An empty script is accepted, unlike an empty file name in the options below.
       o.keys = v;
       return true;
     },
     "take the keys from SCRIPT (see Key scripts)"},
    {"--keys-file", nullptr, "FILE", "a value", nullptr,
     [](Options& o, const std::string& v, std::string& error) {
       o.keys_file = v;
       return file_name("--keys-file", v, error);
     },
     "take the key script from FILE (- for standard input), of\n"
     "any length (a recording replays with --keys-file FILE)"},
    {"--screenshot", nullptr, "FILE.png", "a value", nullptr,
     [](Options& o, const std::string& v, std::string& error) {
       if (!file_name("--screenshot", v, error)) return false;
       // For example, shot-100%.png is refused because a dot follows the %, while shot-100%%.png
       // names the file shot-100%.png.
       if (!valid_shot_pattern(v)) {
         error = "bad --screenshot file name \"" + shown_name(v) +
                 "\" (% may only stand in it as %%, or once as %d, %Nd or %0Nd" +
                 " for the picture's number, N at most " + std::to_string(detail::widest_number) + ")";
         return false;
       }
       o.screenshot = v;
       return true;
     },
     "write the screen as a 640 x 480 PNG when the program\n"
     "ends, however it ends; with %d, %Nd or %0Nd in FILE (N\n"
     "up to 9, e.g. shot-%02d.png) also one at every wait for\n"
     "a key or a typed number; %% stands for %. In\n"
     "the 80 x 25 text mode this is the graphics screen last\n"
     "shown (the window's save key saves what the window shows)"},
    {"--text-dump", nullptr, "FILE", "a value", nullptr,
     [](Options& o, const std::string& v, std::string& error) {
       if (!file_name("--text-dump", v, error)) return false;
       o.text_dump = v;
       return true;
     },
     "write the characters on the screen at the end"},
    {"--record-keys", nullptr, "FILE", "a value", nullptr,
     [](Options& o, const std::string& v, std::string& error) {
       if (!file_name("--record-keys", v, error)) return false;
       o.record_keys = v;
       return true;
     },
     "write every key taken (script and keyboard), as it comes,\n"
     "as a key script that --keys replays to the same pictures"},
    {"--record-frames", nullptr, "FILE.gif", "a value", nullptr,
     [](Options& o, const std::string& v, std::string& error) {
       if (!file_name("--record-frames", v, error)) return false;
       o.record_frames = v;
       return true;
     },
     "write an animated GIF of the run: the screen every N-th\n"
     "key poll (--frame-every N, default 1; a frame per Life\n"
     "generation, the explorer wants about 2000), at every\n"
     "wait for a key and at the end"},
    {"--frame-every", nullptr, "N", "a value", nullptr,
     [](Options& o, const std::string& v, std::string& error) {
       long n = 0;
       // Zero has to be refused, since a frame is due when the remainder of the polls by this
       // interval is 0, as in Outputs::poll_frame().
       if (!read_count(v, n)) {
         error = "bad --frame-every \"" + shown_name(v) + "\" (expected a number of key polls, 1 or more)";
         return false;
       }
       o.frame_every = n;
       return true;
     },
     "key polls between frames of --record-frames"},
    {"--pace", nullptr, "N", "a value", nullptr,
     [](Options& o, const std::string& v, std::string& error) {
       long n = 0;
       const bool good = read_count(v, n);
       // The word full is stored as 0, the value for no limit. The digit 0 is refused by
       // read_count(), so --pace 0 is an error.
       if (v == "full") {
         n = 0;
       } else if (!good) {
         error = "bad --pace \"" + shown_name(v) + "\" (expected display calls a second, 1 or more, or full)";
         return false;
       }
       o.pace = n;
       return true;
     },
     "start the window at N display calls a second (drawing,\n"
     "printing and key polls; full, the default: no limit)"},
    {"--scale", nullptr, "N", "a value", nullptr,
     [](Options& o, const std::string& v, std::string& error) {
       // Exactly one character is accepted, so "08" and "2x" fail and the subtraction below gives
       // 1 to 8.
       if (v.size() != 1 || v[0] < '1' || v[0] > '8') {
         error = "bad --scale \"" + shown_name(v) + "\" (expected 1 to 8)";
         return false;
       }
       o.scale = v[0] - '0';
       return true;
     },
     "window scale factor, 1 to 8 (default: the largest that\n"
     "fits the desktop, at most 2; a larger one than fits is\n"
     "cut down, with a note)"},
    {"--fullscreen", nullptr, nullptr, nullptr, &Options::fullscreen, nullptr, "fill the desktop"},
    {"--version", nullptr, nullptr, nullptr, &Options::version, nullptr, "print the version and exit"},
    {"--help", "-h", nullptr, nullptr, &Options::help, nullptr, "print this help and exit"},
};

// The option `name` is, or null.
const OptionEntry* option_named(std::string_view name) {
  for (const OptionEntry& entry : options_taken)
    if (name == entry.name || (entry.alias && name == entry.alias)) return &entry;
  return nullptr;
}

// One of the options above, on its own or with =VALUE.
bool is_option(const std::string& arg) {
  // Only a long option is cut at the =, as in parse_options(): --keys=x is looked up as --keys,
  // but -h=x as it stands, which matches nothing.
  return option_named(arg.substr(0, arg.starts_with("--") ? arg.find('=') : std::string::npos)) != nullptr;
}

// The option a mistyped one stands for: " did you mean --headless?" for
// "--headles", "-headless" or "--HEADLESS"; the options it begins when it is
// the start of more than one ("--record"); empty when none is near.
std::string option_hint(const std::string& arg) {
  // Cuts off the value and then the leading dashes, so "-headless=1" is compared as "headless".
  // The result is a view into its argument, which must outlive it.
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
  std::vector<const char*> names;
  for (const OptionEntry& entry : options_taken) {
    names.push_back(entry.name);
    if (entry.alias) names.push_back(entry.alias);
  }
  for (const char* const option : names) {
    const std::string_view name = core(option);
    // -h is one letter: any other letter is one edit from it.
    if (name.size() < 2 && name != typed) continue;
    const std::size_t d = edit_distance(typed, name);
    // The first name exactly at the limit is accepted while nearest is still empty. After that
    // only a smaller distance replaces the find, and an equal one makes it a tie, which is not
    // offered.
    if (d < best || (d == best && nearest.empty())) {
      best = d;
      nearest = option;
      unique = true;
    } else if (d == best) {
      unique = false;
    }
    if (typed.size() >= 3 && name.size() > typed.size() && name.starts_with(typed)) begun.push_back(option);
  }
  // A near name goes before the options that start with the typed text. "--key" is one letter from
  // --keys, so --keys alone is offered although --keys-file begins with it too; "--record" is near
  // no name and gets "--record-keys or --record-frames".
  if (unique && nearest != arg) return "; did you mean " + nearest + "?";
  if (begun.empty()) return "";
  std::string hint = "; did you mean ";
  for (std::size_t i = 0; i < begun.size(); ++i)
    hint += std::string(i == 0 ? "" : i + 1 == begun.size() ? " or " : ", ") + std::string(begun[i]);
  return hint + "?";
}

}  // namespace

// The span refers to a static array, so it stays valid for the whole run.
std::span<const detail::OptionEntry> detail::option_table() { return options_taken; }

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> value;
    // The first = splits, so a value may contain more of them: --keys=a=b gives "a=b". An empty
    // value, as in --screenshot=, counts as given and is left to the setter to refuse.
    if (const auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    const OptionEntry* entry = option_named(option);
    if (!entry) {
      error = "unknown option \"" + shown_name(args[i]) + "\"" + option_hint(args[i]);
      return std::nullopt;
    }
    if (entry->flag) {
      if (value) {
        error = "option " + option + " takes no value";
        return std::nullopt;
      }
      options.*entry->flag = true;
      continue;
    }
    // A value that is itself one of the options means the value was left
    // out (no key script begins with "-" followed by more, no sane file
    // name is an option's name).
    if (!value) {
      const std::string needs = "option " + option + " needs " + entry->missing;
      // Only a value in an argument of its own is tested: --text-dump --help is refused, while
      // --text-dump=--help takes --help as the file name. A lone - is no option, so --keys-file -
      // passes.
      if (i + 1 >= args.size() || is_option(args[i + 1])) {
        error = i + 1 < args.size() ? needs + " (found the option " + shown_name(args[i + 1]) + " instead)" : needs;
        return std::nullopt;
      }
      // Moves past the value too, or the loop would read it as the next option.
      value = args[++i];
    }
    // The setters simply assign, so when an option is repeated the last value stands.
    if (!entry->set(options, *value, error)) return std::nullopt;
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (options.keys && options.keys_file) {
    error = "options --keys and --keys-file cannot both be given";
    return std::nullopt;
  }
  return options;
}

// The result is taken from error at the end, so the caller must pass it in empty; text left in it
// would turn a good read into a failure. After a failure script may hold the part read so far.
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
  // Pipes, devices and files that report size 0 skip this step and are limited by the count in the
  // loop, which also catches a file that grows while it is read.
  if (fstat(file, &about) == 0 && S_ISREG(about.st_mode) && about.st_size > 0) {
    if (static_cast<unsigned long long>(about.st_size) > largest_key_file) {
      error = "longer than " + std::to_string(largest_key_file >> 20) + " MiB";
      // Only a descriptor opened here is closed; standard input stays open for the rest of the
      // program.
      if (!standard_input) close(file);
      return false;
    }
    script.reserve(static_cast<std::size_t>(about.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(file, buffer, sizeof buffer);
    // A signal interrupted the read before any byte came, which is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is saved before close() below can change errno. A count of 0 is the end of the
      // input and leaves error empty.
      if (n < 0) error = std::strerror(errno);
      break;
    }
    // A device that never ends (/dev/zero) is refused, not read forever.
    if (script.size() + static_cast<std::size_t>(n) > largest_key_file) {
      error = "longer than " + std::to_string(largest_key_file >> 20) + " MiB";
      break;
    }
    // A read may return less than a full buffer, so only the n bytes just read are added.
    script.append(buffer, static_cast<std::size_t>(n));
  }
  if (!standard_input) close(file);
  return error.empty();
}

}  // namespace display
