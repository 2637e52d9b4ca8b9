// Loads the image module the first time a picture is written or read, from
// where the window module is looked for: beside the executable, then, for an
// executable inside the build tree (tests, tools), at the top of the build
// tree, and for an installed one in the library directory of its prefix.
// The module stays loaded for the rest of the run.
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/shown_text.h"
#include "private/image_libraries.h"

namespace display::detail {

namespace {

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The executable's folder: from /proc/self/exe, or where /proc cannot be
// read (a chroot or container without it), from the name the process was
// started by, made absolute. Empty when neither tells.
std::string executable_folder() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
    path.resize(static_cast<std::size_t>(length));
    return folder_of(path);
  }
  const auto start_name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (!start_name || !*start_name) return "";
  char* resolved = realpath(start_name, nullptr);
  if (!resolved) return "";
  const std::string real = resolved;
  std::free(resolved);
  return folder_of(real);
}

std::vector<std::string> module_folders() {
  const std::string beside = executable_folder();
  if (beside.empty()) return {};
  const std::string build_tree = IMAGE_MODULE_BUILD_DIR;
  const bool in_build_tree = beside == build_tree || beside.starts_with(build_tree + "/");
  return {beside, in_build_tree ? build_tree : beside + "/" IMAGE_MODULE_FROM_BIN};
}

struct Loaded {
  const ImageLibraries* libraries = nullptr;
  std::string error;
};

Loaded load() {
  Loaded loaded;
  const std::vector<std::string> folders = module_folders();
  if (folders.empty()) {
    loaded.error = "the image module " IMAGE_MODULE_FILE " cannot be looked for: the executable's folder is not known";
    return loaded;
  }
  std::string looked_in;
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" IMAGE_MODULE_FILE;
    if (access(path.c_str(), F_OK) != 0) {
      looked_in += (looked_in.empty() ? "" : ", ") + shown_value(folder);
      continue;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* reason = dlerror();
      loaded.error = "cannot load the image module (" + std::string(reason ? reason : path) + ")";
      return loaded;
    }
    using Entry = const ImageLibraries* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(module, "fractal_screens_image_libraries"));
    if (!entry) {
      loaded.error = "the image module " + shown_value(path) + " is from another build";
      return loaded;
    }
    loaded.libraries = entry();
    return loaded;
  }
  loaded.error = "the image module " IMAGE_MODULE_FILE " is not installed (looked in " + looked_in + ")";
  return loaded;
}

}  // namespace

const ImageLibraries* image_libraries(std::string& error) {
  static const Loaded loaded = load();
  if (!loaded.libraries) error = loaded.error;
  return loaded.libraries;
}

}  // namespace display::detail
