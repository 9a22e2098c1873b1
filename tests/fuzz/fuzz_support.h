// What the fuzz targets share: a scratch folder of each process's own, the package bytes put on disk
// (the engine reads packages from files only), a budget per input, and the one way to report a broken
// invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zuv/read/package_entry.h"

namespace zuv::fuzz {

// Made on first use below $TMPDIR, else /dev/shm, else /tmp, unique to this process so that parallel
// fuzzing jobs never share files; removed when the process exits normally.
const std::filesystem::path& ScratchFolder();

void WriteBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
std::string ReadBytes(const std::filesystem::path& path);

// The directory of the package at `path` when unpacking it stays within one fuzz run's budget: the
// entries that would be written inflate to at most `maxTotalSize` bytes in all. Nullopt for a file that
// is no package, whose walk fails (the walk has its own target), or that would cost too much: libFuzzer
// learns nothing from a run that spends its time writing megabytes of zeros.
std::optional<PackageDirectory> DirectoryWithinBudget(const std::filesystem::path& path,
                                                      std::uint64_t maxTotalSize);

// Prints what broke and traps, so that libFuzzer keeps the input as a crash.
[[noreturn]] void Violation(std::string_view what);

}  // namespace zuv::fuzz
