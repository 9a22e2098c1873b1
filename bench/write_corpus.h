// Writes one benchmark corpus as FOLDER/NAME.zuv and FOLDER/NAME.zip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zuv::bench {

struct CorpusSummary {
    std::uint64_t files = 0, bytes = 0, zuvBytes = 0, zipBytes = 0;
    double seconds = 0;
};

// `corpus` is "mixed", "tiny" or "big"; the same seed always writes the same two files.
CorpusSummary WriteCorpus(const std::string& corpus, std::uint64_t seed, const std::filesystem::path& folder);

}  // namespace zuv::bench
