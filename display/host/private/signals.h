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

// Unwinds the program as a closed window does.
[[noreturn]] void end_by_signal();
inline void check_signal() {
  if (signal_received != 0) [[unlikely]]
    end_by_signal();
}

// The file being written under a temporary name, which a second signal
// removes before the process ends; clear_temporary_file once it is renamed.
void set_temporary_file(const std::string& path);
void clear_temporary_file();

// After the run's files are written: the process ends by the signal that
// asked for it, so that the shell sees 128 + N and stops a script.
[[noreturn]] void end_process_by(int signal);

}  // namespace display::detail
