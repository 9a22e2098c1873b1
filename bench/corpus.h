// Generated packages for the benchmarks; nothing of them is committed.
#pragma once

#include <cstdint>
#include <filesystem>

namespace zuv::bench {

// A package of `entries` small stored files below a few hundred folders.
void WriteManyEntries(const std::filesystem::path& path, std::int32_t entries);
// A package of one stored file of `size` bytes of mixed, partly compressible data.
void WriteOneLargeEntry(const std::filesystem::path& path, std::uint32_t size);

// Hostile headers. A 1 KiB package whose header claims `count` entries (the rest is filler).
void WriteClaimingHeader(const std::filesystem::path& path, std::int32_t count);
// One stored file that claims, and inflates to, 2^32 - 1 bytes (4 GiB) of zeros; a few MB on disk.
void WriteFourGigabyteEntry(const std::filesystem::path& path);

}  // namespace zuv::bench
