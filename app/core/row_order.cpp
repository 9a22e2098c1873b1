#include "app/core/row_order.h"

#include <algorithm>

#include "app/core/grid_cells.h"

RowOrder OrderAfterHeaderClick(RowOrder current, int column) {
    if (column <= 0 || column >= GridCells::ColumnCount) return {};
    if (current.column == column) return {column, !current.descending};
    return {column, false};
}

void SortEntries(std::vector<std::int32_t>& entries, const zuv::EntryTable& table, RowOrder order) {
    if (order.column <= 0 || order.column >= GridCells::ColumnCount) return;
    const auto size = static_cast<std::int64_t>(table.size());
    // Rows without an entry keep their order behind the others.
    const auto withEntries = std::stable_partition(entries.begin(), entries.end(),
                                                   [size](std::int32_t entry) { return entry >= 0 && entry < size; });
    const bool descending = order.descending;
    if (order.column == 1) {
        // Byte by byte: string_view compares as unsigned char.
        std::stable_sort(entries.begin(), withEntries, [&](std::int32_t a, std::int32_t b) {
            const std::string_view nameA = table[static_cast<std::size_t>(a)].Name;
            const std::string_view nameB = table[static_cast<std::size_t>(b)].Name;
            return descending ? nameB < nameA : nameA < nameB;
        });
        return;
    }
    // Numbers as stored, each entry's key taken once.
    std::vector<std::pair<std::uint32_t, std::int32_t>> keyed;
    keyed.reserve(static_cast<std::size_t>(withEntries - entries.begin()));
    for (auto it = entries.begin(); it != withEntries; ++it) {
        keyed.emplace_back(*GridCells::NumberIn(table[static_cast<std::size_t>(*it)], order.column), *it);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].second;
}
