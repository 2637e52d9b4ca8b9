// What the host asks of the system it runs on: names and files, the
// process's arguments and standard streams. One implementation a system,
// in a folder of its own (display/host/platform/posix/, .../win32/); the
// signals are behind signals.h in the same folders. Names are UTF-8 (on
// Windows through the wide API, whatever the code page); errors are errno
// values, as the C library reports them.
// Internal to the host.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace display::detail {

// --- Names

// A name as the file system library takes it, and back.
std::filesystem::path path_of(const std::string& text);
std::string text_of(const std::filesystem::path& path);
// The characters that separate a name's folders ("/", or "/\" on Windows).
const char* folder_separators();

// Where a file at `path` really goes: symbolic links followed, also one
// whose target is not there yet (a system without links: the name itself).
std::string target_of(const std::string& path);
// Whether the name leads to a device or a pipe (/dev/stdout, NUL).
bool names_device_or_pipe(const std::string& path);
// The name made absolute and free of links and dot steps as far as it
// exists, in the form the file system tells names apart by, so that two
// spellings of one file compare equal.
std::string canonical_path(const std::string& path);
// A numbered pattern's file part in that same form, its number place as it
// stands.
std::string pattern_name_form(const std::string& pattern);
// Whether both names lead to one file that exists (a hard link, a short
// name, another spelling).
bool same_existing_file(const std::string& a, const std::string& b);

// --- Files

// 0 if a file can be created (or replaced) at path, else an errno value
// that says why not. Nothing is left behind.
int creatable(const std::string& path);

// Every byte written to the open file, or false with errno set.
bool write_all(int file, std::string_view bytes);

// See outputs.h: a file written whole under a temporary name.
bool write_whole_file(const std::string& path, std::string_view bytes, std::string& reason);

// The key recording: a file opened for this run alone and emptied, then
// written as the keys come. -1 with errno set; EBUSY when another run is
// recording into it. A pipe that no one reads is refused at once.
int open_for_recording(const std::string& path);
// Whether the open file is a regular one (not a pipe or a device).
bool is_regular_file(int file);
// Empties the open file and writes on from its start; false with errno set.
bool empty_file(int file);

// A key script file opened to read its bytes (-1 with errno set); standard
// input read as bytes, no line ends changed.
int open_for_reading(const std::string& path);
int standard_input_as_bytes();

// --- The process

// The program's arguments in UTF-8 (on Windows from the wide command line,
// which keeps characters the system's code page would lose): argv itself
// where it already is.
char** arguments_in_utf8(int argc, char** argv);

// Standard streams the process was started without are opened on the null
// device, so that no file opened later takes their place and receives what
// is meant for stderr.
void open_missing_standard_streams();

// A reader of standard output or error that has gone makes a write fail
// (EPIPE, reported as any other write that fails) instead of ending the
// process before its files are written.
void ignore_broken_pipes();

}  // namespace display::detail
