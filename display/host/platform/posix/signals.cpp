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

// The temporary files, and whether each is there to be removed: the flag is
// cleared before the name changes, so a handler never reads half a name.
char temporary[temporary_slots][4096];
volatile std::sig_atomic_t temporary_set[temporary_slots] = {};

[[noreturn]] void end_now(int signal) {
  struct sigaction plain = {};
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

volatile std::sig_atomic_t at_once = 0;

// Only async-signal-safe calls here.
void on_signal(int signal) {
  if (signal_received == 0 && !at_once) {
    signal_received = signal;
    core::end_requested = signal;  // the program ends at its next display call
    return;
  }
  for (int slot = 0; slot < temporary_slots; ++slot)
    if (temporary_set[slot]) unlink(temporary[slot]);
  end_now(signal);
}

}  // namespace

void catch_signals() {
  signal_received = 0;
  core::end_requested = 0;
  for (std::size_t i = 0; i < std::size(handled); ++i) {
    taken[i] = false;
    if (sigaction(handled[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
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

void end_at_once_on_signal(bool now) { at_once = now; }

void end_by_signal() { throw core::ProgramEnd{}; }

void set_temporary_file(const std::string& path, int slot) {
  temporary_set[slot] = 0;
  if (path.size() >= sizeof temporary[slot]) return;
  std::memcpy(temporary[slot], path.c_str(), path.size() + 1);
  temporary_set[slot] = 1;
}

void clear_temporary_file(int slot) { temporary_set[slot] = 0; }

void end_process_by(int signal) { end_now(signal); }

}  // namespace display::detail
