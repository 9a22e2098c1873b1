// Reading a package's directory: the header check, then the walk of every record into a table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "zuv/read/entry_table.h"
#include "zuv/read/package_entry.h"

namespace zuv {

// Reads the header and every directory record of `package`.
//
// Returns nullopt when the signature is not ".zuv" (no failure: the caller decides what a wrong file
// means). Otherwise returns the complete table, or throws the first failure the walk meets:
//   - the header's I/O errors ("File not found", "File access denied", "Read beyond end of file", ...);
//   - "Range check error" for a negative EntryCount, or one whose table would exceed 2^31 bytes;
//   - "I/O error 131" for a record position of 2^31 or more;
//   - "Read beyond end of file" when a record or its name runs past the end of the file.
// The package is opened once, read-only, and read in buffered pieces.
std::optional<PackageDirectory> ReadPackageDirectory(const std::filesystem::path& package);

// The header values and the compact table (entry_table.h) of one package.
struct PackageTable {
    std::uint16_t Version = 0;
    std::int32_t EntryCount = 0;
    std::int32_t DirectoryOffset = 0;
    EntryTable Entries;
};
// The same walk as ReadPackageDirectory into the compact table, with the same outcomes: nullopt for a
// wrong signature, otherwise the table, which the caller owns, or the walk's first failure thrown.
std::optional<PackageTable> ReadPackageTable(const std::filesystem::path& package);

// The same walk, handing each record to `visit` as it is read instead of keeping a table, so that
// memory stays the same whatever the count: `header` is called once, with the header values (its
// Entries empty), before the first record; then `visit` for each record in file order, the entry
// valid only during the call. False when the signature is not ".zuv" (nothing is called). A failure
// is thrown where the walk meets it, after the records before it were handed over.
bool WalkPackageDirectory(const std::filesystem::path& package,
                          const std::function<void(const PackageDirectory& header)>& header,
                          const std::function<void(std::int32_t index, const PackageEntry& entry)>& visit);

// What one walk calls: as WalkPackageDirectory's `header` and `visit`.
struct DirectoryPass {
    std::function<void(const PackageDirectory& header)> header = [](const PackageDirectory&) {};
    std::function<void(std::int32_t index, const PackageEntry& entry)> visit = [](std::int32_t, const PackageEntry&) {};
};

// Two walks, as two calls of WalkPackageDirectory make them, over one open file and one read of the
// header, each reading the directory through the same 64 KiB window. (Holding a directory of some
// megabytes whole costs more in faults on its fresh pages than reading it again from the page cache.)
// The second walk runs only after the first has succeeded. False, with nothing called, when the
// signature is not ".zuv".
bool WalkPackageDirectoryTwice(const std::filesystem::path& package, const DirectoryPass& first,
                               const DirectoryPass& second);

}  // namespace zuv
