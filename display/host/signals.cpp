#include "private/signals.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "display/core/run.h"

namespace display::detail {

volatile std::sig_atomic_t signal_received = 0;

namespace {

constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(handled)];
bool taken[std::size(handled)] = {};

// The temporary file, and whether it is there to be removed: the flag is
// cleared before the name changes, so a handler never reads half a name.
char temporary[4096];
volatile std::sig_atomic_t temporary_set = 0;

[[noreturn]] void end_now(int signal) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

// Only async-signal-safe calls here.
void on_signal(int signal) {
  if (signal_received == 0) {
    signal_received = signal;
    core::end_requested = signal;  // the program ends at its next display call
    return;
  }
  if (temporary_set) unlink(temporary);
  end_now(signal);
}

}  // namespace

void catch_signals() {
  signal_received = 0;
  core::end_requested = 0;
  for (std::size_t i = 0; i < std::size(handled); ++i) {
    taken[i] = false;
    if (sigaction(handled[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (const int other : handled) sigaddset(&action.sa_mask, other);
    // A system call under way (writing a file) goes on after the first.
    action.sa_flags = SA_RESTART;
    taken[i] = sigaction(handled[i], &action, nullptr) == 0;
  }
}

void release_signals() {
  for (std::size_t i = 0; i < std::size(handled); ++i)
    if (taken[i]) sigaction(handled[i], &previous[i], nullptr);
}

void end_by_signal() { throw core::ProgramEnd{}; }

void set_temporary_file(const std::string& path) {
  temporary_set = 0;
  if (path.size() >= sizeof temporary) return;
  std::memcpy(temporary, path.c_str(), path.size() + 1);
  temporary_set = 1;
}

void clear_temporary_file() { temporary_set = 0; }

void end_process_by(int signal) { end_now(signal); }

}  // namespace display::detail
