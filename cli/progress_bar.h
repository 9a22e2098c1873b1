// The progress line that `zuv extract` draws on a terminal: bytes written of the total, rate, current name.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zuv::cli {

class ProgressBar {
public:
    // Draws on `terminal`, which the caller has found to be a terminal. `total` is the bytes to write.
    ProgressBar(std::FILE* terminal, std::uint64_t total);
    ~ProgressBar();  // erases the line, so that what follows starts on a clean line
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void SetName(std::string displayName);
    void Add(std::uint64_t bytes);
    // Takes bytes that will not be written after all out of the total.
    void Forget(std::uint64_t bytes);
    // Erases the line before other output goes to the same terminal; the next update draws it again.
    void Erase();

private:
    void Update();
    void Draw();

    using Clock = std::chrono::steady_clock;

    std::FILE* terminal_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    std::string name_;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
    bool drawn_ = false;
    bool everDrawn_ = false;
};

}  // namespace zuv::cli
