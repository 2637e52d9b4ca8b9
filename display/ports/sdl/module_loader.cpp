// The executable's side of the SDL port, which is a module of its own: finds
// it, loads it the first time a window is opened, and asks it for the port.
// The module stays loaded for the rest of the run, as the port's code lives
// in it. The module calls nothing back in the executable.
//
// Where it looks: beside the executable; then, for an executable inside the
// build tree (tests, benchmarks), at the top of the build tree, and for an
// installed one in the library directory of its prefix (bin/../lib/...).
// When it finds nothing it says where it looked and, if the executable's
// folder came from elsewhere than /proc or could not be found, why.
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/ports/port.h"
#include "display/shown_text.h"
#include "window_module.h"

namespace display {

namespace {

using OpenWindow = Port* (*)(const PortOptions& options, std::string& error);

// The folder part of a path.
std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The executable's folder: from /proc/self/exe, or where /proc cannot be
// read (a chroot or container without it), from the name the process was
// started by, made absolute. Empty, with the reasons, when neither tells.
std::string executable_directory(std::string& why) {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
    path.resize(static_cast<std::size_t>(length));
    return folder_of(path);
  }
  why = length < 0 ? "/proc/self/exe cannot be read: " + std::string(std::strerror(errno))
                   : std::string("/proc/self/exe is too long a name");
  // The start name is the file the system ran, relative to the folder the
  // process started in, which no program leaves before it opens its window.
  const auto start_name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (!start_name || !*start_name) {
    why += "; the start name is not known";
    return "";
  }
  char* resolved = realpath(start_name, nullptr);
  if (!resolved) {
    why += "; the start name " + shown_value(start_name) + " cannot be followed: " + std::strerror(errno);
    return "";
  }
  const std::string real = resolved;
  std::free(resolved);
  why += "; the folder is taken from the start name " + shown_value(start_name);
  return folder_of(real);
}

std::vector<std::string> places(std::string& why) {
  const std::string beside = executable_directory(why);
  const std::string build_tree = WINDOW_MODULE_BUILD_DIR;
  std::vector<std::string> directories;
  if (beside.empty()) return directories;
  directories.push_back(beside);
  const bool in_build_tree = beside == build_tree || beside.starts_with(build_tree + "/");
  directories.push_back(in_build_tree ? build_tree : beside + "/" WINDOW_MODULE_FROM_BIN);
  return directories;
}

// Loads the module once; nullptr with the reason when it can't.
OpenWindow open_window_entry(std::string& error) {
  static OpenWindow entry = nullptr;
  if (entry) return entry;
  std::string why;
  const std::vector<std::string> directories = places(why);
  if (directories.empty()) {
    error = "the window back end " WINDOW_MODULE_FILE " cannot be looked for: the executable's folder is not known (" +
            why + "); use --headless to run without a window";
    return nullptr;
  }
  std::string looked_in;
  for (const std::string& directory : directories) {
    const std::string path = directory + "/" WINDOW_MODULE_FILE;
    if (access(path.c_str(), F_OK) != 0) {
      // A folder that is missing says nothing more than that it was looked in.
      const std::string reason = errno == ENOENT ? "" : std::string(": ") + std::strerror(errno);
      looked_in += (looked_in.empty() ? "" : ", ") + shown_value(directory) + reason;
      continue;
    }
    // (The host keeps the program's rounding, precision and fault flags as
    // they were across the libraries' start-up code.)
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* reason = dlerror();
      error = "cannot load the window back end (" + std::string(reason ? reason : path) +
              "); use --headless to run without a window";
      return nullptr;
    }
    entry = reinterpret_cast<OpenWindow>(dlsym(module, WINDOW_MODULE_ENTRY_NAME));
    if (!entry) {
      error =
          "the window back end " + shown_value(path) + " is from another build; use --headless to run without a window";
      return nullptr;
    }
    return entry;
  }
  error = "the window back end " WINDOW_MODULE_FILE " is not installed (looked in " + looked_in +
          (why.empty() ? "" : "; " + why) + "); use --headless to run without a window";
  return nullptr;
}

}  // namespace

bool port_available() { return true; }

std::unique_ptr<Port> open_port(const PortOptions& options, std::string& error) {
  const OpenWindow entry = open_window_entry(error);
  if (!entry) return nullptr;
  return std::unique_ptr<Port>(entry(options, error));
}

}  // namespace display
