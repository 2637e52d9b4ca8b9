// The executable's side of the SDL port, which is a module of its own: finds
// it, loads it the first time a window is opened, and asks it for the port.
// The module stays loaded for the rest of the run, as the port's code lives
// in it. The module calls nothing back in the executable.
//
// Where it looks: beside the executable; then, for an executable inside the
// build tree (tests, benchmarks), at the top of the build tree, and for an
// installed one in the library directory of its prefix (bin/../lib/...).
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "display/faults.h"
#include "display/port.h"
#include "window_module.h"

namespace display {

namespace {

using OpenWindow = Port* (*)(const PortOptions& options, std::string& error);

std::string executable_directory() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return "";
  path.resize(length);
  return path.substr(0, path.rfind('/'));
}

std::vector<std::string> places() {
  const std::string beside = executable_directory();
  const std::string build_tree = WINDOW_MODULE_BUILD_DIR;
  std::vector<std::string> directories;
  if (!beside.empty()) directories.push_back(beside);
  const bool in_build_tree = beside == build_tree || beside.starts_with(build_tree + "/");
  if (in_build_tree) {
    directories.push_back(build_tree);
  } else if (!beside.empty()) {
    directories.push_back(beside + "/" WINDOW_MODULE_FROM_BIN);
  }
  return directories;
}

// Loads the module once; nullptr with the reason when it can't.
OpenWindow open_window_entry(std::string& error) {
  static OpenWindow entry = nullptr;
  if (entry) return entry;
  std::string looked_in;
  for (const std::string& directory : places()) {
    const std::string path = directory + "/" WINDOW_MODULE_FILE;
    if (access(path.c_str(), F_OK) != 0) {
      looked_in += (looked_in.empty() ? "" : ", ") + directory;
      continue;
    }
    // The libraries' start-up code must leave the program's rounding,
    // precision and fault flags as they were.
    void* module = nullptr;
    {
      faults::KeepState keep;
      module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!module) {
      const char* reason = dlerror();
      error = "cannot load the window back end (" + std::string(reason ? reason : path) +
              "); use --headless to run without a window";
      return nullptr;
    }
    entry = reinterpret_cast<OpenWindow>(dlsym(module, WINDOW_MODULE_ENTRY_NAME));
    if (!entry) {
      error = "the window back end " + path + " is from another build; use --headless to run without a window";
      return nullptr;
    }
    return entry;
  }
  error = "the window back end " WINDOW_MODULE_FILE " is not installed (looked in " + looked_in +
          "); use --headless to run without a window";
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
