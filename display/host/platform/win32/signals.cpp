// Ctrl+C, Ctrl+Break and the console's close on Windows, taken as SIGINT and
// SIGHUP are elsewhere: the first ends the program at its next display
// call, as a closed window does, and the files are written; a second one
// ends the process at once, removing a file half written. The exit status
// is the one a shell shows for the signal (130, 129, 143).
//
// Windows calls the handler on a thread of its own, and ends the process
// when the handler returns from a close, logoff or shutdown event: for
// those the handler waits (a few seconds at most, the time Windows gives)
// until the run has written its files.
#include <windows.h>

#include <cstring>
#include <string>

#include "display/core/run.h"
#include "display/host/session.h"
#include "private/signals.h"

namespace display::detail {

volatile std::sig_atomic_t signal_received = 0;

namespace {

// The numbers of the signals these events stand for.
constexpr int hangup = 1, interrupt = 2, terminate = 15;

bool taken = false;
HANDLE files_written = nullptr;  // set once the run is over

// The temporary files, and whether each is there to be removed: the flag is
// cleared before the name changes, so the handler never reads half a name.
wchar_t temporary[temporary_slots][4096];
volatile LONG temporary_set[temporary_slots] = {};
// While the window is being opened: a first event ends the process at once.
volatile LONG at_once = 0;

int signal_of(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return interrupt;
    case CTRL_CLOSE_EVENT: return hangup;
    default: return terminate;  // logoff, shutdown
  }
}

[[noreturn]] void end_now(int signal) { ExitProcess(static_cast<UINT>(128 + signal)); }

BOOL WINAPI on_console_event(DWORD event) { return display::take_console_event(event); }

}  // namespace

}  // namespace display::detail

int display::take_console_event(unsigned long event) {
  using namespace display::detail;
  const int signal = signal_of(event);
  if (signal_received == 0 && !at_once) {
    signal_received = signal;
    core::end_requested = signal;  // the program ends at its next display call
    // Windows ends the process once this returns from these events.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
      if (files_written) WaitForSingleObject(files_written, 4500);
      end_now(signal);
    }
    return TRUE;
  }
  for (int slot = 0; slot < temporary_slots; ++slot)
    if (temporary_set[slot]) DeleteFileW(temporary[slot]);
  end_now(signal);
}

namespace display::detail {

void catch_signals() {
  signal_received = 0;
  core::end_requested = 0;
  if (!files_written) files_written = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(files_written);
  taken = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
}

void release_signals() {
  if (files_written) SetEvent(files_written);
  if (taken) SetConsoleCtrlHandler(on_console_event, FALSE);
  taken = false;
}

void end_by_signal() { throw core::ProgramEnd{}; }

void end_at_once_on_signal(bool now) { at_once = now; }

void set_temporary_file(const std::string& path, int slot) {
  temporary_set[slot] = 0;
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                         temporary[slot], static_cast<int>(std::size(temporary[slot])) - 1);
  if (length <= 0 && !path.empty()) return;
  temporary[slot][length] = L'\0';
  temporary_set[slot] = 1;
}

void clear_temporary_file(int slot) { temporary_set[slot] = 0; }

void end_process_by(int signal) {
  if (files_written) SetEvent(files_written);
  end_now(signal);
}

}  // namespace display::detail
