#include "platform/win32/files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, whose types it takes.
#include <shellapi.h>

#include <share.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "private/platform.h"
#include "private/signals.h"

namespace display::detail {

namespace {

// The C library's errno for the errors that file operations give.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE: return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EIO;
  }
}

std::string reason_of(int error) { return std::strerror(error); }

// A new file ".NAME.XXXXXX" beside the target, the X's random: its handle
// and name, or INVALID_HANDLE_VALUE with errno set.
HANDLE create_temporary(const std::wstring& target, std::wstring& name) {
  const std::size_t slash = target.find_last_of(L"/\\:");
  const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring file = slash == std::wstring::npos ? target : target.substr(slash + 1);
  static std::mt19937 random{std::random_device{}() ^ GetCurrentProcessId()};
  constexpr wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + L"." + file + L".";
    for (int i = 0; i < 6; ++i) name += letters[random() % (std::size(letters) - 1)];
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      errno = errno_of(error);
      return INVALID_HANDLE_VALUE;
    }
  }
  errno = EEXIST;
  return INVALID_HANDLE_VALUE;
}

bool write_handle(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      errno = errno_of(GetLastError());
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// What stands at the name now: nothing, a folder, a file on disk or
// something else (a device such as NUL or CON, a pipe).
enum class Kind { none, folder, disk_file, other, unknown };

Kind kind_of(const std::wstring& path, int& error) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD why = GetLastError();
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) return Kind::none;
    // A device name (NUL) has no attributes on every system; open it to see.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error = errno_of(why);
      return Kind::unknown;
    }
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    return type == FILE_TYPE_DISK ? Kind::disk_file : Kind::other;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::folder;
  const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Kind::disk_file;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_DISK ? Kind::disk_file : Kind::other;
}

}  // namespace

bool is_device_or_pipe(const std::string& path) {
  int error = 0;
  return kind_of(wide_path(path), error) == Kind::other;
}

namespace {

// Whether some folder on the way to `path` is a file: Windows says only
// that the path was not found.
bool under_a_file(const std::wstring& path) {
  for (std::size_t slash = path.find_first_of(L"/\\"); slash != std::wstring::npos;
       slash = path.find_first_of(L"/\\", slash + 1)) {
    if (slash == 0 || path[slash - 1] == L':') continue;
    const DWORD attributes = GetFileAttributesW(path.substr(0, slash).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  }
  return false;
}

}  // namespace

std::wstring wide_path(const std::string& path) {
  if (path.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), length);
  return wide;
}

std::string utf8_path(const std::wstring& path) {
  if (path.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.data(), length, nullptr, nullptr);
  return text;
}

std::vector<std::string> utf8_arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(utf8_path(wide[i]));
  LocalFree(wide);
  return arguments;
}

namespace {

// GetFullPathNameW, GetLongPathNameW and the like: the text the call
// writes, or `fallback` where it fails.
template <typename Call>
std::wstring wide_call(const std::wstring& fallback, Call&& call) {
  DWORD length = call(nullptr, 0);
  for (int attempt = 0; attempt < 3 && length > 0; ++attempt) {
    std::wstring text(length, L'\0');
    const DWORD written = call(text.data(), length);
    if (written == 0) break;
    if (written < length) {
      text.resize(written);
      return text;
    }
    length = written;  // grown meanwhile: again with the new length
  }
  return fallback;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Each step of the path without its trailing dots and spaces, which
// Windows drops from a name when it opens it ("x.txt." and "x.txt " are
// "x.txt"); steps of dots only ("\\.\" before a device) stay.
std::wstring without_trailing_dots_and_spaces(const std::wstring& path) {
  std::wstring result;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    std::wstring step = path.substr(start, i - start);
    if (step.find_first_not_of(L'.') != std::wstring::npos) {
      while (!step.empty() && (step.back() == L'.' || step.back() == L' ')) step.pop_back();
    }
    result += step;
    if (i < path.size()) result += path[i];
    start = i + 1;
  }
  return result;
}

// The longest part of the path that exists in its long form (short 8.3
// steps such as LONGFI~1.PNG written out), the rest as it stands.
std::wstring with_long_names(const std::wstring& path) {
  for (std::size_t end = path.size(); end > 0;) {
    const std::wstring part = path.substr(0, end);
    const std::wstring long_part =
        wide_call(L"", [&](wchar_t* text, DWORD length) { return GetLongPathNameW(part.c_str(), text, length); });
    if (!long_part.empty()) return long_part + path.substr(end);
    std::size_t slash = end;
    while (slash > 0 && !is_separator(path[slash - 1])) --slash;
    if (slash <= 1) break;
    end = slash - 1;
  }
  return path;
}

}  // namespace

std::string upper_case(const std::string& text) {
  std::wstring wide = wide_path(text);
  if (wide.empty()) return text;
  // As the file system compares names: each character by itself, in no
  // language's rules (LCMapStringEx's invariant upper case; the file
  // system's own table agrees on every name a user types).
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                                   nullptr, 0, nullptr, nullptr, 0);
  if (length <= 0) return text;
  std::wstring upper(static_cast<std::size_t>(length), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()), upper.data(),
                length, nullptr, nullptr, 0);
  return utf8_path(upper);
}

std::string file_name_form(const std::string& path) {
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return path;
  std::wstring full = wide_call(
      wide, [&](wchar_t* text, DWORD length) { return GetFullPathNameW(wide.c_str(), length, text, nullptr); });
  full = with_long_names(without_trailing_dots_and_spaces(full));
  for (wchar_t& c : full)
    if (c == L'\\') c = L'/';
  while (full.size() > 1 && full.back() == L'/' && full[full.size() - 2] != L':') full.pop_back();
  return upper_case(utf8_path(full));
}

bool same_existing_file(const std::string& a, const std::string& b) {
  // Opened for no access at all, shared every way: folders and files in
  // use by another program too.
  const auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const std::wstring name = wide_path(path);
    if (name.empty()) return false;
    const HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return identity(a, first) && identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool file_exists(const std::string& path) {
  const std::wstring name = wide_path(path);
  return !name.empty() && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int creatable(const std::string& path) {
  const std::wstring target = wide_path(path);
  if (target.empty()) return EINVAL;
  // A name that ends in a separator or in "." names a folder.
  const std::size_t slash = target.find_last_of(L"/\\:");
  const std::wstring file = slash == std::wstring::npos ? target : target.substr(slash + 1);
  if (file.empty() || file == L"." || file == L"..") return EISDIR;
  int error = 0;
  switch (kind_of(target, error)) {
    case Kind::folder: return EISDIR;
    case Kind::other: return 0;
    case Kind::unknown: return error;
    case Kind::none:
    case Kind::disk_file: break;
  }
  std::wstring probe;
  const HANDLE handle = create_temporary(target, probe);
  if (handle == INVALID_HANDLE_VALUE) return errno == ENOENT && under_a_file(target) ? ENOTDIR : errno;
  CloseHandle(handle);
  DeleteFileW(probe.c_str());
  return 0;
}

bool write_whole_file(const std::string& path, std::string_view bytes, std::string& reason) {
  const std::wstring target = wide_path(path);
  if (target.empty()) {
    reason = reason_of(EINVAL);
    return false;
  }
  int error = 0;
  const Kind kind = kind_of(target, error);
  if (kind == Kind::folder || kind == Kind::unknown) {
    reason = reason_of(kind == Kind::folder ? EISDIR : error);
    return false;
  }
  if (kind == Kind::other) {
    // A device or a pipe: written as it stands.
    const HANDLE handle = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      reason = reason_of(errno_of(GetLastError()));
      return false;
    }
    const bool written = write_handle(handle, bytes);
    const int why = errno;
    CloseHandle(handle);
    if (!written) reason = reason_of(why);
    return written;
  }
  std::wstring temporary;
  const HANDLE handle = create_temporary(target, temporary);
  if (handle == INVALID_HANDLE_VALUE) {
    reason = reason_of(errno);
    return false;
  }
  set_temporary_file(utf8_path(temporary));
  bool written = write_handle(handle, bytes);
  int why = errno;
  if (written && !FlushFileBuffers(handle)) {
    written = false;
    why = errno_of(GetLastError());
  }
  if (!CloseHandle(handle) && written) {
    written = false;
    why = errno_of(GetLastError());
  }
  if (written && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    why = errno_of(GetLastError());
  }
  if (!written) {
    DeleteFileW(temporary.c_str());
    reason = reason_of(why);
  }
  clear_temporary_file();
  return written;
}

int open_for_recording(const std::string& path) {
  const std::wstring name = wide_path(path);
  if (name.empty()) {
    errno = EINVAL;
    return -1;
  }
  // No other writer while it is open: another run recording into the same
  // file would mix its keys with ours.
  const int file = _wsopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                           _S_IREAD | _S_IWRITE);
  if (file < 0 && _doserrno == ERROR_SHARING_VIOLATION) errno = EBUSY;
  return file;
}

int open_for_reading(const std::string& path) {
  const std::wstring name = wide_path(path);
  if (name.empty()) {
    errno = EINVAL;
    return -1;
  }
  return _wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool write_all(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const int n = _write(file, bytes.data(), chunk);
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool is_regular_file(int file) {
  struct stat info{};
  return fstat(file, &info) == 0 && S_ISREG(info.st_mode);
}

bool empty_file(int file) { return _chsize(file, 0) == 0 && _lseek(file, 0, SEEK_SET) == 0; }

int standard_input_as_bytes() {
  _setmode(0, _O_BINARY);
  return 0;
}

// Names are UTF-8 whatever the code page; either slash separates folders.
std::filesystem::path path_of(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
std::string text_of(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}
const char* folder_separators() { return "/\\"; }

// No links to follow. Names are compared as the file system compares them
// (file_name_form: in any case, trailing dots and spaces dropped, short
// names written out), and names of files that exist by the files' identity.
std::string target_of(const std::string& path) { return path; }
bool names_device_or_pipe(const std::string& path) { return is_device_or_pipe(path); }
std::string canonical_path(const std::string& path) { return file_name_form(path); }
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

}  // namespace display::detail
