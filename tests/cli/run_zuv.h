// Runs the built `zuv` as a user would and collects what it did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zuv::testing {

struct ZuvRun {
    int status = -1;  // exit status, or -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

struct ZuvRunOptions {
    std::filesystem::path workingDirectory;  // empty: the test's own
    // stderr on a pseudo-terminal instead of a pipe, to see what a user at a terminal sees.
    bool stderrIsTerminal = false;
    // stdout into this file instead of a pipe (for example /dev/full).
    std::filesystem::path stdoutFile;
};

// Options for a run in `folder`.
inline ZuvRunOptions In(const std::filesystem::path& folder) {
    ZuvRunOptions options;
    options.workingDirectory = folder;
    return options;
}

// Runs `zuv args...` with LC_ALL=C.UTF-8, so that patterns see UTF-8 as they do on a usual system.
ZuvRun RunZuv(const std::vector<std::string>& args, const ZuvRunOptions& options = {});

}  // namespace zuv::testing
