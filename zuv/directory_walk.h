// The Open command's reading of a package: header check, then the directory walk into the entry table.
#pragma once

#include <filesystem>
#include <optional>

#include "zuv/package_entry.h"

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

}  // namespace zuv
