// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask a running command to stop: the engine stops at its next piece
// of output, removes what it was writing, and the command exits with 128 + the signal's number. A second
// signal of the same kind ends the program at once. On Windows, Ctrl-C and Ctrl-Break stop it (130).
// stop_signals_posix.cpp and stop_signals_win32.cpp.
#pragma once

namespace zuv::cli {

class StopSignals {
public:
    StopSignals();   // catches the signals
    ~StopSignals();  // gives them back their default action
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static bool Requested() noexcept;
    // 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
    static int ExitStatus() noexcept;
};

}  // namespace zuv::cli
