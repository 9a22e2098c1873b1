// Any bytes as a package: the directory walk, then every entry inflated without writing a file.
//
// Every count, offset and name length here comes straight from the bytes, so this is where a wrong
// bound turns into a read past a buffer or an overflow that only the sanitizers see. Beyond that, the
// walk must hand back exactly EntryCount rows with NameLength - 1 name bytes each, and inflating must
// hand out exactly Size bytes whenever it succeeds, with or without the inspection of the stream's rest
// that the check of an unpack adds (which may only add news of damage, never a different outcome).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "zuv/read/directory_walk.h"
#include "zuv/read/entry_data.h"
#include "zuv/common/errors.h"

namespace {

constexpr std::uint32_t MaxInflatedSize = 16u << 20;  // keeps a run well below libFuzzer's timeout

struct Inflated {
    std::optional<std::string> failure;  // what() of the zuv::Error, if any
    std::uint64_t bytes = 0;
};

Inflated Inflate(const zuv::InputFile& package, const zuv::PackageEntry& entry, bool inspectPastSize) {
    Inflated result;
    try {
        zuv::InflateEntry(
            package, entry,
            [&](std::span<const std::byte> bytes) {
                result.bytes += bytes.size();
                return true;
            },
            inspectPastSize);
    } catch (const zuv::Error& failure) {
        result.failure = failure.what();
    }
    return result;
}

std::string Describe(const Inflated& inflated) {
    return inflated.failure ? "failed: " + *inflated.failure : std::to_string(inflated.bytes) + " bytes";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path = zuv::fuzz::ScratchFolder() / "walk.zuv";
    zuv::fuzz::WriteBytes(path, data, size);

    std::optional<zuv::PackageDirectory> directory;
    try {
        directory = zuv::ReadPackageDirectory(path);
    } catch (const zuv::Error&) {
        return 0;  // an unusable package is an expected outcome
    }
    if (!directory) return 0;
    if (directory->Entries.size() != static_cast<std::size_t>(directory->EntryCount)) {
        zuv::fuzz::Violation("the walk gave " + std::to_string(directory->Entries.size()) +
                             " rows for EntryCount " + std::to_string(directory->EntryCount));
    }

    const zuv::InputFile package = zuv::InputFile::OpenForStream(path);
    for (const zuv::PackageEntry& entry : directory->Entries) {
        const std::size_t nameBytes = entry.NameLength >= 1 ? entry.NameLength - 1u : 0;
        if (entry.Name.size() != nameBytes) {
            zuv::fuzz::Violation("a name of " + std::to_string(entry.Name.size()) + " bytes for NameLength " +
                                 std::to_string(entry.NameLength));
        }
        if (!entry.HasData() || entry.Size > MaxInflatedSize) continue;

        const Inflated unpacking = Inflate(package, entry, false);
        const Inflated checking = Inflate(package, entry, true);
        if (!unpacking.failure && unpacking.bytes != entry.Size) {
            zuv::fuzz::Violation("inflating handed out " + Describe(unpacking) + " for Size " +
                                 std::to_string(entry.Size));
        }
        if (unpacking.failure != checking.failure || unpacking.bytes != checking.bytes) {
            zuv::fuzz::Violation("inflating " + Describe(unpacking) + ", with the inspection past Size " +
                                 Describe(checking));
        }
    }
    return 0;
}
