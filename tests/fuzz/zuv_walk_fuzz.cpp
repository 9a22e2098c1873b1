// Any bytes as a package: the directory walk, then every entry inflated without writing a file.
//
// Every count, offset and name length here comes straight from the bytes, so this is where a wrong
// bound turns into a read past a buffer or an overflow that only the sanitizers see. Beyond that, the
// walk must hand back exactly EntryCount rows with NameLength - 1 name bytes each, and inflating must
// hand out exactly Size bytes whenever it succeeds, with or without the inspection of the stream's rest
// that the check of an unpack adds (which may only add news of damage, never a different outcome).
// A read of an entry's first bytes up to a limit (entry_bytes_internal.h) must agree with the whole inflate:
// the same outcome when the file fits, else the same first bytes, or a failure the whole inflate meets too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "zuv/read/directory_walk.h"
#include "zuv/read/entry_bytes_internal.h"
#include "zuv/read/entry_data_internal.h"
#include "zuv/common/errors.h"

namespace {

constexpr std::uint32_t MaxInflatedSize = 16u << 20;  // keeps a run well below libFuzzer's timeout
// The limits a read of the first bytes is tried with: a few bytes, one input piece, more than an output piece.
constexpr std::size_t ReadLimits[] = {7, 65536, 300000};
constexpr std::size_t KeptBytes = 300000;

struct Inflated {
    std::optional<std::string> failure;  // what() of the zuv::Error, if any
    std::uint64_t bytes = 0;
    std::string first;  // the first KeptBytes bytes handed out
};

Inflated Inflate(const zuv::InputFile& package, const zuv::PackageEntry& entry, bool inspectPastSize) {
    Inflated result;
    try {
        zuv::InflateEntry(
            package, entry,
            [&](std::span<const std::byte> bytes) {
                result.bytes += bytes.size();
                const std::size_t keep = std::min(bytes.size(), KeptBytes - result.first.size());
                result.first.append(reinterpret_cast<const char*>(bytes.data()), keep);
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

void CheckFirstBytes(const zuv::InputFile& package, const zuv::PackageEntry& entry, std::size_t limit,
                     const Inflated& unpacking) {
    const zuv::EntryBytes read = zuv::ReadEntryBytes(package, entry, limit);
    const std::optional<std::string> failure =
        read.failure ? std::optional<std::string>(read.failure->what()) : std::nullopt;
    const std::string bytes(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    const std::string at = " with a limit of " + std::to_string(limit) + " for Size " + std::to_string(entry.Size);
    if (read.bytes.size() > limit) zuv::fuzz::Violation("the read handed out more than its limit" + at);
    if (entry.Size <= limit) {
        if (failure != unpacking.failure || read.complete == bool(failure) ||
            (!failure && bytes != unpacking.first)) {
            zuv::fuzz::Violation("a read of the whole file differs from inflating it" + at);
        }
    } else if (failure) {
        if (failure != unpacking.failure) zuv::fuzz::Violation("the read failed with " + *failure + at);
    } else if (read.complete || bytes.size() != limit || bytes != unpacking.first.substr(0, limit)) {
        zuv::fuzz::Violation("the first bytes differ from those inflating gives" + at);
    }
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
        for (const std::size_t limit : ReadLimits) CheckFirstBytes(package, entry, limit, unpacking);
    }
    return 0;
}
