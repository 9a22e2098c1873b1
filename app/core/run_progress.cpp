/*
 * Formats the unpack counter and stop texts and turns byte counts into the progress bar's
 * permille.
 */
#include "app/core/run_progress.h"

namespace zuv::app {

std::string CounterText(std::int64_t current, std::int64_t count) {
    return std::to_string(current) + " of " + std::to_string(count);
}

std::string StoppedText(std::int64_t written, std::int64_t count) {
    // The noun follows count, not written: 1 of 2 reads "files unpacked".
    return "Stopped: " + CounterText(written, count) + (count == 1 ? " file unpacked" : " files unpacked");
}

int Permille(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 1000;
    if (done >= total) return 1000;
    // done < total: done * 1000 / total without overflow for totals up to 2^64.
    const long double share = static_cast<long double>(done) / static_cast<long double>(total);
    // The cast truncates, so 1 of 3 gives 333.
    return static_cast<int>(share * 1000.0L);
}

}  // namespace zuv::app
