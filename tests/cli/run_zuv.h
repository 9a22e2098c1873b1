// Runs the built `zuv` as a user would and collects what it did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zuv::testing {

struct ZuvRun {
    int status = -1;  // exit status, or -1 when the tool did not exit normally
    int signal = 0;   // the signal that ended the tool, if one did
    std::string out;
    std::string err;
};

struct ZuvRunOptions {
    std::filesystem::path workingDirectory;  // empty: the test's own
    // stderr on a pseudo-terminal instead of a pipe, to see what a user at a terminal sees (POSIX only).
    bool stderrIsTerminal = false;
    // stdout into this file instead of a pipe (for example /dev/full).
    std::filesystem::path stdoutFile;
    // A command that runs zuv, given by its absolute path, for example {"/usr/bin/setpriv", ...}: zuv's
    // path and arguments follow it (POSIX only).
    std::vector<std::string> wrapper;
};

// Options for a run in `folder`.
inline ZuvRunOptions In(const std::filesystem::path& folder) {
    ZuvRunOptions options;
    options.workingDirectory = folder;
    return options;
}

// Runs `zuv args...` with LC_ALL=C.UTF-8, so that patterns see UTF-8 as they do on a usual system.
ZuvRun RunZuv(const std::vector<std::string>& args, const ZuvRunOptions& options = {});

#ifndef _WIN32
// A zuv started in the background, its stdout and stderr going to files, for tests that signal it.
class ZuvProcess {
public:
    ZuvProcess(const std::vector<std::string>& args, const std::filesystem::path& workingDirectory,
               const std::filesystem::path& outputFile);
    ~ZuvProcess();  // kills and reaps the process if it is still running
    ZuvProcess(const ZuvProcess&) = delete;
    ZuvProcess& operator=(const ZuvProcess&) = delete;

    void Signal(int signal);
    // Whether it has ended; it stays unreaped until Wait().
    bool HasExited() const;
    // Waits for the end; `out` holds stdout and stderr together.
    ZuvRun Wait();
    int Pid() const { return pid_; }

private:
    int pid_ = -1;
    std::filesystem::path outputFile_;
};
#endif

}  // namespace zuv::testing
