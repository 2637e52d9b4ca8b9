// Names and files on a POSIX system: names are bytes, symbolic links are
// followed to the file they lead to, a whole file is written under a
// temporary name beside it and renamed over the old one.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "private/outputs.h"
#include "private/platform.h"
#include "private/signals.h"

namespace display::detail {

namespace fs = std::filesystem;

namespace {

std::string reason_of(int error) { return std::strerror(error); }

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

}  // namespace

fs::path path_of(const std::string& text) { return fs::path(text); }
std::string text_of(const fs::path& path) { return path.string(); }
const char* folder_separators() { return "/"; }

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

int open_for_recording(const std::string& path) {
  // Not emptied before it is this run's alone; a pipe that no one reads is
  // refused at once rather than waited for.
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (file < 0) return -1;
  const auto refuse = [file](int why) {
    close(file);
    errno = why;
    return -1;
  };
  struct stat info = {};
  if (fstat(file, &info) != 0) return refuse(errno);
  if (S_ISREG(info.st_mode)) {
    // Another run recording into the same file would mix its keys with ours.
    if (flock(file, LOCK_EX | LOCK_NB) != 0) return refuse(errno == EWOULDBLOCK ? EBUSY : errno);
    if (ftruncate(file, 0) != 0) return refuse(errno);
  }
  const int flags = fcntl(file, F_GETFL);
  if (flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(errno);
  return file;
}

bool is_regular_file(int file) {
  struct stat info{};
  return fstat(file, &info) == 0 && S_ISREG(info.st_mode);
}

bool empty_file(int file) { return ftruncate(file, 0) == 0 && lseek(file, 0, SEEK_SET) == 0; }

int open_for_reading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int standard_input_as_bytes() { return 0; }

}  // namespace display::detail
