// One row of the entry table: what the directory says about one stored file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuv {

struct PackageEntry {
    std::uint16_t Version = 0;
    std::uint16_t NameLength = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
    std::uint32_t CompressedSize = 0;
    // The first NameLength - 1 name bytes, unchanged: 8-bit text in Windows-1252 (see ansi_text.h).
    std::string Name;

    // An entry without data becomes an empty file; its stored data is never read.
    bool HasData() const noexcept { return Size != 0 && CompressedSize != 0; }
};

// The entry table and the header values of one package, as the directory walk leaves them.
struct PackageDirectory {
    std::uint16_t Version = 0;
    std::int32_t EntryCount = 0;
    std::int32_t DirectoryOffset = 0;
    std::vector<PackageEntry> Entries;  // exactly EntryCount rows, in file order
};

}  // namespace zuv
