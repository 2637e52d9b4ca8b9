// The output files on Windows: names in UTF-8 (through the wide API, so
// that any name works whatever the code page), a whole file written under a
// temporary name and moved over the old one, the key recording written as
// it goes. Errors are errno values, as the C library reports them. Here
// the pieces Windows alone has, beside what private/platform.h declares.
// Internal to the host.
#pragma once

#include <string>
#include <vector>

namespace display::detail {

// The name in UTF-16, as the wide API takes it; empty if the bytes are no UTF-8.
std::wstring wide_path(const std::string& path);
std::string utf8_path(const std::wstring& path);

// The name as the file system tells names apart: the full path, the
// trailing dots and spaces of its steps dropped, short 8.3 steps of what
// exists written out long, in upper case, with / between the steps. Two
// names of one form are one file.
std::string file_name_form(const std::string& path);
// The text in upper case as the file system compares names.
std::string upper_case(const std::string& text);
// Whether anything stands at the name.
bool file_exists(const std::string& path);
// Whether the name is a device (NUL, CON) or a pipe: something there that
// is neither a file on disk nor a folder.
bool is_device_or_pipe(const std::string& path);

// The program's arguments in UTF-8, from the wide command line (the narrow
// argv holds them in the system's code page, which may lose characters);
// the program's own name first.
std::vector<std::string> utf8_arguments();

}  // namespace display::detail
