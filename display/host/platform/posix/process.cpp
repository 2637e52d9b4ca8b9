// The process on a POSIX system: its arguments as they are, its standard
// streams made sure of, SIGPIPE ignored.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "private/platform.h"

namespace display::detail {

char** arguments_in_utf8(int, char** argv) { return argv; }

void open_missing_standard_streams() {
  for (;;) {
    const int file = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (file < 0) return;
    if (file > 2) {
      close(file);
      return;
    }
    // Kept open, and not closed in a program the process runs.
    fcntl(file, F_SETFD, 0);
  }
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace display::detail
