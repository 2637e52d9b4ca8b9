#include "private/outputs.h"

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>

#include "private/files_win32.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#if defined(_WIN32)
// Names are UTF-8 whatever the code page; either slash separates folders.
fs::path path_of(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }
std::string text_of(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}
constexpr const char* separators = "/\\";
// No links to follow. Names are compared as the file system compares them
// (file_name_form: in any case, trailing dots and spaces dropped, short
// names written out), and names of files that exist by the files' identity.
std::string target_of(const std::string& path) { return path; }
bool names_device_or_pipe(const std::string& path) { return is_device_or_pipe(path); }
std::string canonical_path(const std::string& path) { return file_name_form(path); }
// A numbered pattern's file part in the same case as file_name_form gives,
// its number place as it stands.
std::string pattern_name_form(const std::string& pattern) {
  std::string form;
  for (std::size_t i = 0; i < pattern.size();) {
    std::size_t end = pattern.find('%', i);
    if (end == std::string::npos) end = pattern.size();
    form += upper_case(pattern.substr(i, end - i));
    if (end == pattern.size()) break;
    // %%, or %d with its width and padding.
    std::size_t place_end = end + 1;
    while (place_end < pattern.size() && pattern[place_end] != '%' && pattern[place_end] != 'd') ++place_end;
    place_end = std::min(place_end + 1, pattern.size());
    form += pattern.substr(end, place_end - end);
    i = place_end;
  }
  return form;
}
#else
fs::path path_of(const std::string& text) { return fs::path(text); }
std::string text_of(const fs::path& path) { return path.string(); }
constexpr const char* separators = "/";

// Where a file at `path` really goes: symbolic links are followed, also one
// whose target is not there yet, so that the link stays and its target is
// written. (A loop of links is left as it is: writing it fails with ELOOP.)
std::string target_of(const std::string& path) {
  struct stat info = {};
  if (stat(path.c_str(), &info) == 0) {
    // There: its real path, or the name as it stands where no path leads
    // to it (a pipe behind /dev/stdout).
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string real = resolved;
    std::free(resolved);
    return real;
  }
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link = {};
    if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return target;
    std::string next(PATH_MAX, '\0');
    const ssize_t length = readlink(target.c_str(), next.data(), next.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= next.size()) return target;
    next.resize(static_cast<std::size_t>(length));
    if (!next.starts_with('/')) {
      const std::size_t slash = target.rfind('/');
      if (slash != std::string::npos) next = target.substr(0, slash + 1) + next;
    }
    target = next;
  }
  return target;
}

// The temporary name next to the target, for mkstemp: a short fixed
// prefix and a random suffix, so that it fits in any folder that takes the
// target's own name (up to 255 bytes), however long that is.
std::string temporary_pattern(const std::string& target) {
  const fs::path folder = fs::path(target).parent_path();
  return (folder.empty() ? std::string() : folder.string() + "/") + ".fractal-screens-XXXXXX";
}

bool is_folder_name(const std::string& path) { return path.ends_with('/') || fs::path(path).filename() == "."; }

// 0 if the rename may put a new file over the existing `target`: in a
// sticky folder (mode 1777, as /tmp) only the file's owner, the folder's
// owner or a privileged user may; else EPERM, as the rename would say.
// (Root is taken as privileged: the capability itself is not asked for.)
int replaceable(const std::string& target, const struct stat& file) {
  const fs::path folder = fs::path(target).parent_path();
  struct stat info = {};
  if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return errno;
  const uid_t me = geteuid();
  if ((info.st_mode & S_ISVTX) && me != 0 && file.st_uid != me && info.st_uid != me) return EPERM;
  return 0;
}

// 0 if a file can be created (or replaced) at path, else the errno that
// says why not. Nothing is left behind.
int creatable(const std::string& path) {
  if (is_folder_name(path)) return EISDIR;
  const std::string target = target_of(path);
  struct stat info = {};
  if (stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return access(target.c_str(), W_OK) == 0 ? 0 : errno;
    if (const int why = replaceable(target, info); why != 0) return why;
  } else if (errno != ENOENT) {
    return errno;
  }
  std::string probe = temporary_pattern(target);
  const int file = mkstemp(probe.data());
  if (file < 0) return errno;
  close(file);
  unlink(probe.c_str());
  return 0;
}

bool write_all(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(file, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Whether the name leads to a device or a pipe (/dev/stdout, /dev/null).
bool names_device_or_pipe(const std::string& path) {
  struct stat info = {};
  return stat(target_of(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// Whether two plain names are one existing file (a hard link, say).
bool same_existing_file(const std::string& a, const std::string& b) {
  struct stat first = {};
  struct stat second = {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}
#endif

#if !defined(_WIN32)
// The folder part made absolute and free of links and dot steps (as far as
// it exists), so that two spellings of one file compare equal.
std::string canonical_path(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path_of(path), error);
  if (error) return path;
  std::string p = text_of(fs::weakly_canonical(absolute, error).lexically_normal());
  if (error) return path;
  while (p.size() > 1 && p.ends_with('/')) p.pop_back();
  return p;
}
// Names differ by their bytes.
std::string pattern_name_form(const std::string& pattern) { return pattern; }
#endif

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
  const std::size_t slash = pattern.find_last_of(separators);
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
  const std::size_t slash = pattern.find_last_of(separators);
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

void write_screenshot(const std::string& path) {
  std::string error;
  if (!write_png(path, core::pixels(), error)) output_failed(std::string(outputs().name) + ": " + error);
}

}  // namespace

Outputs& outputs() {
  static Outputs the_outputs;
  return the_outputs;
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

#if !defined(_WIN32)
int create_replacement(const std::string& target, std::string& temporary, int slot) {
  struct stat info = {};
  const bool exists = stat(target.c_str(), &info) == 0;
  temporary = temporary_pattern(target);
  const int file = mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) return -1;
  set_temporary_file(temporary, slot);
  // The new file takes the older one's permissions (and owner, where it
  // may), or those a new file gets.
  if (exists) {
    if (fchown(file, info.st_uid, info.st_gid) != 0) {
      // Not the owner's to give: the file stays the writer's.
    }
    fchmod(file, info.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(file, 0666 & ~mask);
  }
  return file;
}

bool put_in_place(const std::string& temporary, const std::string& target, int slot) {
  const bool renamed = rename(temporary.c_str(), target.c_str()) == 0;
  const int why = errno;
  if (!renamed) unlink(temporary.c_str());
  clear_temporary_file(slot);
  errno = why;
  return renamed;
}

void drop_replacement(const std::string& temporary, int slot) {
  unlink(temporary.c_str());
  clear_temporary_file(slot);
}

std::string output_target(const std::string& path) { return target_of(path); }

bool written_as_it_stands(const std::string& target) {
  struct stat info = {};
  return stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool write_whole_file(const std::string& path, std::string_view bytes, std::string& reason) {
  const std::string target = target_of(path);
  if (written_as_it_stands(target)) {
    // A device or a pipe (/dev/stdout, /dev/null): written as it stands.
    const int file = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const bool written = file >= 0 && write_all(file, bytes);
    const int why = errno;
    if (file >= 0 && close(file) != 0 && written) {
      reason = reason_of(errno);
      return false;
    }
    if (!written) reason = reason_of(why);
    return written;
  }
  std::string temporary;
  const int file = create_replacement(target, temporary, whole_file_slot);
  if (file < 0) {
    reason = reason_of(errno);
    return false;
  }
  bool written = write_all(file, bytes) && fsync(file) == 0;
  int why = errno;
  if (close(file) != 0 && written) {
    written = false;
    why = errno;
  }
  if (!written) {
    drop_replacement(temporary, whole_file_slot);
    reason = reason_of(why);
    return false;
  }
  if (!put_in_place(temporary, target, whole_file_slot)) {
    reason = reason_of(errno);
    return false;
  }
  return true;
}

#endif

void numbered_screenshot() {
  Outputs& s = outputs();
  if (s.screenshot && s.numbered_shots) write_screenshot(shot_path(*s.screenshot, ++s.shot_number));
  if (s.frames) s.frames->add(core::pixels(), wait_frame_cs);
}

void poll_frame(long long polls) {
  Outputs& s = outputs();
  if (polls % s.frame_every == 0) s.frames->add(core::pixels(), frame_cs);
}

void final_screenshot() {
  Outputs& s = outputs();
  if (s.screenshot) write_screenshot(shot_path(*s.screenshot, s.numbered_shots ? ++s.shot_number : 0));
}

void write_text_dump(const std::string& path, const std::string& dump) {
  std::string reason;
  if (!write_whole_file(path, dump, reason)) output_failed("text dump", path, reason);
}

bool open_recording(const std::string& path, std::string& error) {
  Outputs& s = outputs();
  const auto refuse = [&](int why) {
    error = std::string(s.name) + ": cannot write key recording " + shown_name(path) + ": " + reason_of(why);
    if (s.record_file >= 0) close(s.record_file);
    s.record_file = -1;
    return false;
  };
#if defined(_WIN32)
  // Another run recording into the same file is refused by the system.
  s.record_file = open_for_recording(path);
  if (s.record_file < 0 && errno == EBUSY) {
    error =
        std::string(s.name) + ": cannot write key recording " + shown_name(path) + ": another run is recording into it";
    return false;
  }
  if (s.record_file < 0) return refuse(errno);
#else
  // Not truncated before it is this run's alone; a pipe that no one reads
  // is refused at once rather than waited for.
  s.record_file = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (s.record_file < 0) return refuse(errno);
  struct stat info = {};
  if (fstat(s.record_file, &info) != 0) return refuse(errno);
  if (S_ISREG(info.st_mode)) {
    // Another run recording into the same file would mix its keys with ours.
    if (flock(s.record_file, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return refuse(errno);
      error = std::string(s.name) + ": cannot write key recording " + shown_name(path) +
              ": another run is recording into it";
      close(s.record_file);
      s.record_file = -1;
      return false;
    }
    if (ftruncate(s.record_file, 0) != 0) return refuse(errno);
  }
  const int flags = fcntl(s.record_file, F_GETFL);
  if (flags < 0 || fcntl(s.record_file, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(errno);
#endif
  s.record_path = path;
  return true;
}

void record_key(KeyString key, long long gate) {
  Outputs& s = outputs();
  if (s.record_file < 0 || s.record_error != 0) return;
  // A key no script can name is not recorded.
  const std::string text = recorded_text(key, gate, s.recorded_gate, s.recorded_any);
  if (text.empty()) return;
  // After a failed write the rest is left out: a cut token could change
  // what the keys before it mean.
  if (!write_all(s.record_file, text)) s.record_error = errno;
}

bool recording_rewindable() {
  const Outputs& s = outputs();
  if (s.record_file < 0) return true;
  struct stat info{};
  return fstat(s.record_file, &info) == 0 && S_ISREG(info.st_mode);
}

void rewind_recording() {
  Outputs& s = outputs();
  s.recorded_gate = 1;
  s.recorded_any = false;
  if (s.record_file < 0 || s.record_error != 0) return;
#if defined(_WIN32)
  if (_chsize(s.record_file, 0) != 0 || _lseek(s.record_file, 0, SEEK_SET) != 0) s.record_error = errno;
#else
  if (ftruncate(s.record_file, 0) != 0 || lseek(s.record_file, 0, SEEK_SET) != 0) s.record_error = errno;
#endif
}

void close_recording() {
  Outputs& s = outputs();
  if (s.record_file < 0) return;
  if (s.record_error == 0 && !write_all(s.record_file, "\n")) s.record_error = errno;
  if (close(s.record_file) != 0 && s.record_error == 0) s.record_error = errno;
  s.record_file = -1;
  if (s.record_error != 0) output_failed("key recording", s.record_path, reason_of(s.record_error));
}

void output_failed(const std::string& what, const std::string& path, const std::string& reason) {
  output_failed(std::string(outputs().name) + ": cannot write " + what + " " + shown_name(path) + ": " + reason);
}

std::string shown_name(std::string_view name) { return shown_value(name); }

void output_failed(std::string line) { outputs().output_errors.push_back(std::move(line)); }

}  // namespace display::detail
