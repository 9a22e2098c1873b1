#include "app/core/row_order.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "app/core/grid_cells.h"
#include "app/core/name_order.h"

namespace zuv::app {

namespace {

// One entry's name key (name_order.h), in a buffer that all the keys share.
struct NameKeyed {
    const char* key;
    std::uint32_t keyLength;
    std::int32_t entry;
};

// Sorts entries that all have a row in `table` by their names, as CompareNames orders them; equal names
// keep their order. Each name's key is made once, and the sort compares the keys' bytes.
void SortByName(std::vector<std::int32_t>::iterator first, std::vector<std::int32_t>::iterator last,
                const zuv::EntryTable& table, bool descending) {
    std::size_t bound = 0;
    for (auto it = first; it != last; ++it) bound += NameSortKeyBound(table[static_cast<std::size_t>(*it)].Name);
    // Left unset: only the bytes written are read.
    const auto keys = std::make_unique_for_overwrite<char[]>(bound);
    std::vector<NameKeyed> keyed;
    keyed.reserve(static_cast<std::size_t>(last - first));
    char* out = keys.get();
    for (auto it = first; it != last; ++it) {
        char* const end = WriteNameSortKey(out, table[static_cast<std::size_t>(*it)].Name);
        keyed.push_back({out, static_cast<std::uint32_t>(end - out), *it});
        out = end;
    }
    const auto less = [&table](const NameKeyed& a, const NameKeyed& b) {
        const std::uint32_t shorter = a.keyLength < b.keyLength ? a.keyLength : b.keyLength;
        if (const int bytes = std::memcmp(a.key, b.key, shorter)) return bytes < 0;
        if (a.keyLength != b.keyLength) return a.keyLength < b.keyLength;
        // Names that read alike, as "File1" and "file01": their bytes decide.
        return table[static_cast<std::size_t>(a.entry)].Name < table[static_cast<std::size_t>(b.entry)].Name;
    };
    std::stable_sort(keyed.begin(), keyed.end(), [descending, &less](const NameKeyed& a, const NameKeyed& b) {
        return descending ? less(b, a) : less(a, b);
    });
    for (const NameKeyed& each : keyed) *first++ = each.entry;
}

}  // namespace

RowOrder OrderAfterHeaderClick(RowOrder current, int column) {
    if (column <= 0 || column >= GridCells::ColumnCount) return {};
    if (current.column == column) return {column, !current.descending};
    return {column, false};
}

void SortEntries(std::vector<std::int32_t>& entries, const zuv::EntryTable& table, RowOrder order) {
    if (order.column <= 0 || order.column >= GridCells::ColumnCount) return;
    const auto size = static_cast<std::int64_t>(table.size());
    // Rows without an entry keep their order behind the others.
    const auto withEntries = std::stable_partition(
        entries.begin(), entries.end(), [size](std::int32_t entry) { return entry >= 0 && entry < size; });
    if (order.column == 1) {
        SortByName(entries.begin(), withEntries, table, order.descending);
        return;
    }
    // Numbers as stored, each taken once beside its entry.
    const int column = order.column;
    std::vector<std::pair<std::uint32_t, std::int32_t>> keyed;
    keyed.reserve(static_cast<std::size_t>(withEntries - entries.begin()));
    for (auto it = entries.begin(); it != withEntries; ++it) {
        keyed.emplace_back(*GridCells::NumberIn(table[static_cast<std::size_t>(*it)], column), *it);
    }
    const bool descending = order.descending;
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].second;
}

}  // namespace zuv::app
