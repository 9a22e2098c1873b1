// Whether two stored files unpack to the same bytes: the same stored bytes are the same without
// inflating; otherwise both are inflated at once and compared piece by piece, in bounded memory.
#pragma once

#include <optional>

#include "zuv/common/errors.h"
#include "zuv/io/input_file.h"
#include "zuv/read/package_entry.h"

namespace zuv::cli {

struct ContentComparison {
    bool same = false;  // false also when either failed
    // The failure each entry's inflating met (entry_data.h): both are inflated to their end, so that
    // the damage of each is told even when their bytes differ before it.
    std::optional<Error> oldFailure;
    std::optional<Error> newFailure;
};

// For two entries with data and the same Size.
ContentComparison CompareContent(const InputFile& oldPackage, const PackageEntry& oldEntry,
                                 const InputFile& newPackage, const PackageEntry& newEntry);

}  // namespace zuv::cli
