#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>

#include "cli/stop_signals.h"

namespace zuv::cli {

namespace {
// The exit status asked for, 0 while none: Ctrl-C and Ctrl-Break as SIGINT does on POSIX (130).
std::atomic<int> requested{0};

BOOL WINAPI Receive(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // A second press is not handled here, so the system ends the program at once.
    int none = 0;
    return requested.compare_exchange_strong(none, 130) ? TRUE : FALSE;
}
}  // namespace

StopSignals::StopSignals() { ::SetConsoleCtrlHandler(Receive, TRUE); }

StopSignals::~StopSignals() { ::SetConsoleCtrlHandler(Receive, FALSE); }

bool StopSignals::Requested() noexcept { return requested.load() != 0; }

int StopSignals::ExitStatus() noexcept { return requested.load(); }

}  // namespace zuv::cli
