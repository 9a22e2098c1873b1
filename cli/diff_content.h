// Whether two stored files unpack to the same bytes: the same stored bytes are the same without
// inflating; otherwise both are inflated side by side on the calling thread and compared piece by
// piece, in bounded memory, up to their first difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zuv/common/errors.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/read/entry_table.h"
#include "zuv/read/package_entry.h"

namespace zuv::cli {

struct ContentComparison {
    bool same = false;  // false also when either failed
    // The failure each entry's inflating met (entry_data.h) before the first difference: damage that
    // lies past it is not looked for, as extracting the two would show the difference first.
    std::optional<Error> oldFailure;
    std::optional<Error> newFailure;
};

// A package's stored bytes read through a window of consecutive bytes: the entries compared one after
// another mostly lie one after another, so that one read serves many small ones.
class StoredWindow {
public:
    static constexpr std::size_t Size = std::size_t{1} << 16;

    explicit StoredWindow(const InputFile& file) : file_(&file), bytes_(Size) {}
    // Up to `length` (at most Size) bytes at `offset`; fewer at the end of the file.
    std::span<const std::byte> Get(std::uint64_t offset, std::size_t length);

private:
    const InputFile* file_;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
    std::vector<std::byte> bytes_;
};

// Whether the stored bytes of two entries are the same, so that they unpack alike without inflating.
// False, to be decided by inflating, also when either cannot be read whole: inflating then says why.
// Equal throws nothing, so that it may run on a thread of its own.
class StoredBytesComparer {
public:
    StoredBytesComparer(const InputFile& oldPackage, const InputFile& newPackage) : old_(oldPackage), new_(newPackage) {}
    bool Equal(const EntryRow& oldEntry, const EntryRow& newEntry) noexcept;

private:
    StoredWindow old_;
    StoredWindow new_;
};

// For two entries with data and the same Size, whose stored bytes differ: both inflated and compared
// until they differ or fail. Starts no thread.
ContentComparison CompareInflated(const InputFile& oldPackage, const EntryRow& oldEntry, const InputFile& newPackage,
                                  const PackageEntry& newEntry);

}  // namespace zuv::cli
