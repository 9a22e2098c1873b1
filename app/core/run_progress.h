// What the status bar shows of a running unpack beside the name being written: the bytes written out of
// the run's total, "K of N" files, and the Stop button; and the texts of a run that was stopped.
#pragma once

#include <cstdint>
#include <string>

namespace zuv::app {

struct RunProgress {
    // An unpack runs: the face shows the progress bar, the counter and the Stop button; when false it
    // hides all three.
    bool running = false;
    std::uint64_t bytesWritten = 0;
    std::uint64_t bytesTotal = 0;  // of the entries the run handles
    // bytesWritten out of bytesTotal, 0 to 1000, for the progress bar (1000 for a run without data).
    int permille = 0;
    // "K of N": the file being written is the K-th of the N the run handles.
    std::string counterText;
};

// "K of N".
std::string CounterText(std::int64_t current, std::int64_t count);
// "Stopped: K of N files unpacked" ("1 of 1 file").
std::string StoppedText(std::int64_t written, std::int64_t count);
int Permille(std::uint64_t done, std::uint64_t total);

}  // namespace zuv::app
