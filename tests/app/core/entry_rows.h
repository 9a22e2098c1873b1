// Directory records with the fields that the grid shows, for the tests of the rows and their order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "zuv/read/package_entry.h"

inline zuv::PackageEntry Entry(std::string name, std::uint32_t offset, std::uint32_t compressed, std::uint32_t size,
                               std::uint16_t version = 1) {
    zuv::PackageEntry entry;
    entry.Name = std::move(name);
    entry.Offset = offset;
    entry.CompressedSize = compressed;
    entry.Size = size;
    entry.Version = version;
    return entry;
}
