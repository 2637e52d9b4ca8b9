#include "private/outputs.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/core/run.h"
#include "display/host/png.h"
#include "display/shown_text.h"
#include "private/frames.h"
#include "private/platform.h"
#include "private/signals.h"

namespace display::detail {

namespace {

namespace fs = std::filesystem;

constexpr const char* idle_report_variable = "FRACTAL_SCREENS_IDLE_REPORT";

// The parts of a valid pattern: what stands before and after the number
// place (%% already made %), and the number's width and padding.
struct PatternParts {
  std::string before, after;
  bool numbered = false;
  int width = 0;
  bool zeros = false;
};

// Reads a pattern; false for a form that is not accepted.
bool split_pattern(const std::string& pattern, PatternParts& parts) {
  std::string* text = &parts.before;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      *text += pattern[i];
      continue;
    }
    if (++i >= pattern.size()) return false;
    if (pattern[i] == '%') {
      *text += '%';
      continue;
    }
    if (parts.numbered) return false;  // one number place only
    parts.numbered = true;
    if (pattern[i] == '0') {
      parts.zeros = true;
      ++i;
    }
    // The width: one digit, 1 to widest_number (9); after the 0 it must be there.
    if (i < pattern.size() && pattern[i] >= '1' && pattern[i] <= '0' + widest_number) {
      parts.width = pattern[i] - '0';
      ++i;
    } else if (parts.zeros) {
      return false;
    }
    if (i >= pattern.size() || pattern[i] != 'd') return false;
    text = &parts.after;
  }
  return true;
}

std::string number_text(const PatternParts& parts, int number) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < parts.width)
    digits.insert(0, parts.width - digits.size(), parts.zeros ? '0' : ' ');
  return digits;
}

std::string reason_of(int error) { return std::strerror(error); }

// Every file an output may write, as a pattern: %% for a % sign, one %d
// (with its width) for the number of a numbered screenshot.
struct NamedOutput {
  const char* option;
  const char* what;
  std::string pattern;
};

std::string as_pattern(const std::string& path) {
  std::string pattern;
  for (const char c : path) pattern += c == '%' ? std::string("%%") : std::string(1, c);
  return pattern;
}

// The pattern with its folder part made canonical, when no number stands in
// it; a name without a number is the file it really is (links followed).
std::string canonical_pattern(const std::string& pattern) {
  if (!has_number_place(pattern)) return as_pattern(canonical_path(target_of(shot_path(pattern, 0))));
  const std::size_t slash = pattern.find_last_of(folder_separators());
  const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
  if (folder.find('%') != std::string::npos) return pattern;
  std::string form = as_pattern(canonical_path(folder));
  if (!form.ends_with('/')) form += '/';
  return form + pattern_name_form(pattern.substr(slash == std::string::npos ? 0 : slash + 1));
}

// Whether pattern `a` can write a file that pattern `b` can write too.
bool can_meet(const std::string& a, const std::string& b) {
  PatternParts pa, pb;
  if (!split_pattern(a, pa) || !split_pattern(b, pb)) return false;
  if (!pa.numbered && !pb.numbered) return pa.before == pb.before;
  if (pa.numbered && pb.numbered) return a == b;
  const PatternParts& numbered = pa.numbered ? pa : pb;
  const std::string& plain = pa.numbered ? pb.before : pa.before;
  if (plain.size() < numbered.before.size() + numbered.after.size() || !plain.starts_with(numbered.before) ||
      !plain.ends_with(numbered.after))
    return false;
  // The number in between: as the pattern writes some number from 1 up.
  std::string middle =
      plain.substr(numbered.before.size(), plain.size() - numbered.before.size() - numbered.after.size());
  const std::size_t digits_from = middle.find_first_not_of(' ');
  if (digits_from == std::string::npos || middle.size() - digits_from > 10) return false;
  long long n = 0;
  for (std::size_t i = digits_from; i < middle.size(); ++i) {
    if (middle[i] < '0' || middle[i] > '9') return false;
    n = n * 10 + (middle[i] - '0');
  }
  return n >= 1 && n <= INT_MAX && number_text(numbered, static_cast<int>(n)) == middle;
}

// A name the numbered `pattern` may write that is already there and is the
// file `plain` really names (a link to it, or the same inode); "" if none.
std::string numbered_name_of(const std::string& pattern, const std::string& plain) {
  const std::size_t slash = pattern.find_last_of(folder_separators());
  const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
  if (folder.find('%') != std::string::npos) return "";
  const std::string plain_place = canonical_path(target_of(plain));
  std::error_code error;
  for (fs::directory_iterator entry(path_of(folder.empty() ? "/" : folder), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = (slash == std::string::npos ? "" : folder + "/") + text_of(entry->path().filename());
    if (!can_meet(pattern_name_form(pattern), pattern_name_form(as_pattern(name)))) continue;
    if (canonical_path(target_of(name)) == plain_place || same_existing_file(name, plain)) return name;
  }
  return "";
}

}  // namespace

void Outputs::write_screenshot(const std::string& path) {
  std::string error;
  if (!write_png(path, core::pixels(), error)) output_failed(std::string(name) + ": " + error);
}

bool valid_shot_pattern(const std::string& pattern) {
  PatternParts parts;
  return split_pattern(pattern, parts);
}

std::string shot_path(const std::string& pattern, int number) {
  PatternParts parts;
  split_pattern(pattern, parts);
  return parts.numbered ? parts.before + number_text(parts, number) + parts.after : parts.before;
}

bool has_number_place(const std::string& pattern) {
  PatternParts parts;
  return split_pattern(pattern, parts) && parts.numbered;
}

// Whether the name ends in the extension, in any case (".PNG" too).
bool has_extension(const std::string& path, std::string_view extension) {
  if (path.size() <= extension.size()) return false;
  const std::string_view end = std::string_view(path).substr(path.size() - extension.size());
  return std::equal(end.begin(), end.end(), extension.begin(), extension.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// A screenshot is a PNG and an animation a GIF: a name that promised
// another kind of file would mislead whatever opens it by its name. (A
// device or pipe has no kind to promise.) The key recording and the text
// dump are text under any name.
bool named_for_its_kind(const Options& options, const char* name, std::string& error) {
  struct Kind {
    const char* option;
    const std::optional<std::string>& pattern;
    const char* format;
    const char* extension;
  };
  const Kind kinds[] = {{"--screenshot", options.screenshot, "PNG", ".png"},
                        {"--record-frames", options.record_frames, "GIF", ".gif"}};
  for (const Kind& kind : kinds) {
    if (!kind.pattern) continue;
    const bool numbered = kind.option == std::string_view("--screenshot") && has_number_place(*kind.pattern);
    // Every name a numbered pattern writes ends as its first one does.
    const std::string path = numbered ? shot_path(*kind.pattern, 1) : *kind.pattern;
    if (has_extension(path, kind.extension) || names_device_or_pipe(path)) continue;
    std::string lower = *kind.pattern;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool number_after = numbered && lower.find(kind.extension) != std::string::npos;
    error = std::string(name) + ": " + kind.option + " writes a " + kind.format + ", so its file name must end in " +
            kind.extension + " (not \"" + shown_name(*kind.pattern) + "\")" +
            (number_after ? std::string("; the number goes before it, as in shot-%02d") + kind.extension : "");
    return false;
  }
  return true;
}

std::optional<std::string> idle_report_path(const Options& options) {
  const char* path = std::getenv(idle_report_variable);
  if (options.headless || !path || !*path) return std::nullopt;
  return std::string(path);
}

bool check_outputs(const Options& options, const char* name, std::string& error) {
  std::vector<NamedOutput> outputs;
  if (options.screenshot) outputs.push_back({"--screenshot", "screenshot", *options.screenshot});
  if (options.text_dump) outputs.push_back({"--text-dump", "text dump", as_pattern(*options.text_dump)});
  if (options.record_keys) outputs.push_back({"--record-keys", "key recording", as_pattern(*options.record_keys)});
  if (options.record_frames) outputs.push_back({"--record-frames", "animation", as_pattern(*options.record_frames)});
  const std::optional<std::string> idle_report = idle_report_path(options);
  if (idle_report) outputs.push_back({idle_report_variable, "idle report", as_pattern(*idle_report)});
  for (std::size_t i = 0; i < outputs.size(); ++i)
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      const std::string& a = outputs[i].pattern;
      const std::string& b = outputs[j].pattern;
      const bool a_numbered = has_number_place(a), b_numbered = has_number_place(b);
      std::string same;
      if (can_meet(canonical_pattern(a), canonical_pattern(b))) {
        same = shot_path(b_numbered ? a : b, 1);
      } else if (!a_numbered && !b_numbered && same_existing_file(shot_path(a, 0), shot_path(b, 0))) {
        same = shot_path(b, 0);
      } else if (a_numbered != b_numbered) {
        same = numbered_name_of(a_numbered ? a : b, shot_path(a_numbered ? b : a, 0));
      }
      if (!same.empty()) {
        error = std::string(name) + ": " + outputs[i].option + " and " + outputs[j].option +
                " would write the same file " + shown_name(same);
        return false;
      }
    }
  for (const NamedOutput& output : outputs) {
    const std::string path = shot_path(output.pattern, 1);  // the first a numbered screenshot writes
    if (const int why = creatable(path); why != 0) {
      error = std::string(name) + ": cannot write " + output.what + " " + shown_name(path) + ": " + reason_of(why);
      return false;
    }
  }
  return named_for_its_kind(options, name, error);
}

void Outputs::numbered_screenshot() {
  Outputs& s = *this;
  if (s.screenshot && s.numbered_shots) write_screenshot(shot_path(*s.screenshot, ++s.shot_number));
  if (s.frames) s.frames->add(core::pixels(), wait_frame_cs);
}

void Outputs::poll_frame(long long polls) {
  Outputs& s = *this;
  if (polls % s.frame_every == 0) s.frames->add(core::pixels(), frame_cs);
}

void Outputs::final_screenshot() {
  Outputs& s = *this;
  if (s.screenshot) write_screenshot(shot_path(*s.screenshot, s.numbered_shots ? ++s.shot_number : 0));
}

void Outputs::write_text_dump(const std::string& path, const std::string& dump) {
  std::string reason;
  if (!write_whole_file(path, dump, reason)) output_failed("text dump", path, reason);
}

bool Outputs::open_recording(const std::string& path, std::string& error) {
  Outputs& s = *this;
  const auto refuse = [&](int why) {
    error = std::string(s.name) + ": cannot write key recording " + shown_name(path) + ": " + reason_of(why);
    if (s.record_file >= 0) close(s.record_file);
    s.record_file = -1;
    return false;
  };
  // Another run recording into the same file would mix its keys with ours.
  s.record_file = open_for_recording(path);
  if (s.record_file < 0 && errno == EBUSY) {
    error =
        std::string(s.name) + ": cannot write key recording " + shown_name(path) + ": another run is recording into it";
    return false;
  }
  if (s.record_file < 0) return refuse(errno);
  s.record_path = path;
  return true;
}

void Outputs::record_key(KeyString key, long long gate) {
  Outputs& s = *this;
  if (s.record_file < 0 || s.record_error != 0) return;
  // A key no script can name is not recorded.
  const std::string text = recorded_text(key, gate, s.recorded_gate, s.recorded_any);
  if (text.empty()) return;
  // After a failed write the rest is left out: a cut token could change
  // what the keys before it mean.
  if (!write_all(s.record_file, text)) s.record_error = errno;
}

bool Outputs::recording_rewindable() const {
  const Outputs& s = *this;
  if (s.record_file < 0) return true;
  return is_regular_file(s.record_file);
}

void Outputs::rewind_recording() {
  Outputs& s = *this;
  s.recorded_gate = 1;
  s.recorded_any = false;
  if (s.record_file < 0 || s.record_error != 0) return;
  if (!empty_file(s.record_file)) s.record_error = errno;
}

void Outputs::close_recording() {
  Outputs& s = *this;
  if (s.record_file < 0) return;
  if (s.record_error == 0 && !write_all(s.record_file, "\n")) s.record_error = errno;
  if (close(s.record_file) != 0 && s.record_error == 0) s.record_error = errno;
  s.record_file = -1;
  if (s.record_error != 0) output_failed("key recording", s.record_path, reason_of(s.record_error));
}

void Outputs::output_failed(const std::string& what, const std::string& path, const std::string& reason) {
  output_failed(std::string(name) + ": cannot write " + what + " " + shown_name(path) + ": " + reason);
}

std::string shown_name(std::string_view name) { return shown_value(name); }

void Outputs::output_failed(std::string line) { output_errors.push_back(std::move(line)); }

}  // namespace display::detail
