// SIGINT, SIGTERM and SIGHUP during a run: the first ends the program at its
// next display call, as a closed window does, and the files are written; a
// second one ends the process at once, removing a file half written.
// Internal to the host.
#pragma once

#include <csignal>
#include <string>

namespace display::detail {

// The signal that asked the run to end, or 0.
extern volatile std::sig_atomic_t signal_received;

// Takes over the three signals for the run (one that was ignored when the
// process started, as under nohup, stays ignored), and gives them back.
void catch_signals();
void release_signals();

// While the window is being opened (nothing run yet, no file begun) a
// signal ends the process at once: a display that never answers would
// otherwise hold the program where no display call can see the signal.
void end_at_once_on_signal(bool at_once);

// Unwinds the program as a closed window does.
[[noreturn]] void end_by_signal();
inline void check_signal() {
  if (signal_received != 0) [[unlikely]]
    end_by_signal();
}

// The files being written under a temporary name (one per slot: the file
// written whole now, the animation growing over the run), which a second
// signal removes before the process ends; clear_temporary_file once renamed.
inline constexpr int temporary_slots = 2;
void set_temporary_file(const std::string& path, int slot = 0);
void clear_temporary_file(int slot = 0);

// After the run's files are written: the process ends by the signal that
// asked for it, so that the shell sees 128 + N and stops a script.
[[noreturn]] void end_process_by(int signal);

}  // namespace display::detail
