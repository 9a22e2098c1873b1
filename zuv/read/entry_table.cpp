/*
 * Each entry's fixed fields go in one row array and its name is appended to a shared arena; a row
 * keeps only where its name ends.
 */
#include "zuv/read/entry_table.h"

#include <stdexcept>

namespace zuv {

EntryTable::EntryTable(std::span<const PackageEntry> entries) {
    reserve(entries.size());
    for (const PackageEntry& entry : entries) push_back(entry);
}

void EntryTable::push_back(const PackageEntry& entry) {
    names_ += entry.Name;
    rows_.push_back({entry.Version, entry.NameLength, entry.Offset, entry.Size, entry.CompressedSize,
                     static_cast<std::uint32_t>(names_.size())});
}

void EntryTable::shrink_to_fit() {
    // Slack must exceed a sixteenth: capacity 160 with size 150 leaves 10, so nothing is copied.
    auto worthIt = [](std::size_t size, std::size_t capacity) { return capacity - size > capacity / 16; };
    if (worthIt(rows_.size(), rows_.capacity())) rows_.shrink_to_fit();
    if (worthIt(names_.size(), names_.capacity())) names_.shrink_to_fit();
}

EntryRow EntryTable::operator[](std::size_t index) const noexcept {
    const Fixed& row = rows_[index];
    // A row's name starts where the previous one ends, or at 0: names "ab" and "cde" end at 2 and
    // 5, so row 1 views bytes 2 to 5.
    const std::uint32_t start = index == 0 ? 0 : rows_[index - 1].nameEnd;
    return {row.version, row.nameLength, row.offset, row.size, row.compressedSize,
            std::string_view(names_).substr(start, row.nameEnd - start)};
}

EntryRow EntryTable::at(std::size_t index) const {
    if (index >= rows_.size()) throw std::out_of_range("EntryTable::at");
    return (*this)[index];
}

}  // namespace zuv
