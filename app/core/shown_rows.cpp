/*
 * Maps the grid's shown rows to entry indices and back, after a name filter and a sort order. Show
 * rebuilds this state, and Count, EntryAt and RowOf only read it. Without a filter and in column
 * 0's order, only the identity flag and the row count are kept, and both vectors stay empty.
 * Otherwise entries_ holds the kept entries in shown order and rowOf_ is its inverse.
 */
#include "app/core/shown_rows.h"

#include <algorithm>
#include <numeric>

namespace zuv::app {

std::vector<std::int32_t> EntriesKept(const zuv::EntryTable& table, std::int32_t rowCount,
                                      const NameFilter& filter) {
    std::vector<std::int32_t> kept;
    // A negative rowCount counts as 0. Example: a table of 5 with rowCount 8 has rows 0..4 matched
    // by name, and rows 5..7 join only when no filter is active.
    const auto withEntries =
        std::min<std::size_t>(table.size(), static_cast<std::size_t>(std::max(rowCount, 0)));
    for (std::size_t entry = 0; entry < withEntries; ++entry) {
        if (filter.Keeps(table[entry].Name)) kept.push_back(static_cast<std::int32_t>(entry));
    }
    // Rows without an entry have no name to match, and show only while nothing is filtered.
    if (!filter.Active()) {
        for (auto row = static_cast<std::int32_t>(withEntries); row < rowCount; ++row) kept.push_back(row);
    }
    return kept;
}

void ShownRows::Show(const zuv::EntryTable& table, std::int32_t rowCount, const NameFilter& filter,
                     RowOrder order) {
    rowCount_ = std::max(rowCount, 0);
    entries_.clear();
    rowOf_.clear();
    identity_ = !filter.Active() && order.column == 0;
    if (identity_) {
        entries_.shrink_to_fit();
        rowOf_.shrink_to_fit();
        return;
    }
    entries_ = EntriesKept(table, rowCount_, filter);
    SortEntries(entries_, table, order);
    // -1 marks a hidden entry; the vector is sized to rowCount_ so every index in entries_ fits.
    rowOf_.assign(static_cast<std::size_t>(rowCount_), -1);
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        rowOf_[static_cast<std::size_t>(entries_[row])] = static_cast<std::int32_t>(row);
    }
}

std::int32_t ShownRows::Count() const {
    return identity_ ? rowCount_ : static_cast<std::int32_t>(entries_.size());
}

std::int32_t ShownRows::EntryAt(std::int32_t row) const {
    return identity_ ? row : entries_[static_cast<std::size_t>(row)];
}

std::optional<std::int32_t> ShownRows::RowOf(std::int32_t entry) const {
    if (entry < 0 || entry >= rowCount_) return std::nullopt;
    if (identity_) return entry;
    const std::int32_t row = rowOf_[static_cast<std::size_t>(entry)];
    if (row < 0) return std::nullopt;
    return row;
}

}  // namespace zuv::app
