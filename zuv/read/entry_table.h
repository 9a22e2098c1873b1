// The entry table held compact, for a program that keeps it as long as a package is listed: the fixed
// fields of every entry in one array and every name in one arena. It takes about what the directory's
// records take on disk, instead of an object and a heap string per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zuv/common/bulk_allocator.h"
#include "zuv/read/package_entry.h"

namespace zuv {

// One row of an EntryTable: the fields of a PackageEntry, with its name a view into the table.
struct EntryRow {
    std::uint16_t Version = 0;
    std::uint16_t NameLength = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
    std::uint32_t CompressedSize = 0;
    std::string_view Name;

    bool HasData() const noexcept { return Size != 0 && CompressedSize != 0; }
    PackageEntry ToEntry() const { return {Version, NameLength, Offset, Size, CompressedSize, std::string(Name)}; }
};

class EntryTable {
public:
    EntryTable() = default;
    explicit EntryTable(std::span<const PackageEntry> entries);

    // As a std::vector of entries is filled, so that the directory walk fills either.
    void reserve(std::size_t entries) { rows_.reserve(entries); }
    void reserve(std::size_t entries, std::size_t nameBytes) {
        rows_.reserve(entries);
        names_.reserve(nameBytes);
    }
    void push_back(const PackageEntry& entry);
    // Gives back what the table took beyond its rows and names, once it is complete, where that is more
    // than a few percent: a copy costs more than the little it would give back.
    void shrink_to_fit();

    std::size_t size() const noexcept { return rows_.size(); }
    // The bytes of all names together.
    std::size_t nameBytes() const noexcept { return names_.size(); }
    bool empty() const noexcept { return rows_.empty(); }
    EntryRow operator[](std::size_t index) const noexcept;
    // Throws std::out_of_range past the end.
    EntryRow at(std::size_t index) const;

private:
    struct Fixed {
        std::uint16_t version;
        std::uint16_t nameLength;
        std::uint32_t offset;
        std::uint32_t size;
        std::uint32_t compressedSize;
        // Where the name ends in the arena; it starts where the row before ends. The directory lies
        // below 2 GiB, and so do its names put together.
        std::uint32_t nameEnd;
    };

    BulkVector<Fixed> rows_;
    BulkString<char> names_;
};

}  // namespace zuv
