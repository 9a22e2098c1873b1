#include "app/core/row_order.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "app/core/grid_cells.h"
#include "app/core/name_order.h"

namespace zuv::app {

namespace {

// A name's sort key and the name, which decides between equal keys; compared with one pass over each.
struct NameKey {
    std::string_view key;
    std::string_view name;
    bool operator<(const NameKey& other) const {
        const int keys = key.compare(other.key);
        return keys != 0 ? keys < 0 : name < other.name;
    }
};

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
    const bool descending = order.descending;
    // Each entry's key taken once, beside its index.
    const auto sortKeyed = [&](auto key) {
        using Key = decltype(key(zuv::EntryRow{}));
        std::vector<std::pair<Key, std::int32_t>> keyed;
        keyed.reserve(static_cast<std::size_t>(withEntries - entries.begin()));
        for (auto it = entries.begin(); it != withEntries; ++it) {
            keyed.emplace_back(key(table[static_cast<std::size_t>(*it)]), *it);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
            return descending ? b.first < a.first : a.first < b.first;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].second;
    };
    // Names as a file manager sorts them (name_order.h), numbers as stored.
    if (order.column == 1) {
        // Each name's key made once, all in one buffer; equal keys are ordered by the names' bytes, as
        // CompareNames orders them.
        std::string keys;
        std::vector<std::size_t> ends;
        ends.reserve(static_cast<std::size_t>(withEntries - entries.begin()));
        for (auto it = entries.begin(); it != withEntries; ++it) {
            AppendNameSortKey(keys, table[static_cast<std::size_t>(*it)].Name);
            ends.push_back(keys.size());
        }
        std::size_t at = 0;
        auto end = ends.begin();
        // sortKeyed asks for the keys once per entry, in the order they were made.
        sortKeyed([&](const zuv::EntryRow& row) {
            const std::string_view key = std::string_view(keys).substr(at, *end - at);
            at = *end++;
            return NameKey{key, row.Name};
        });
    } else {
        const int column = order.column;
        sortKeyed([column](const zuv::EntryRow& row) { return *GridCells::NumberIn(row, column); });
    }
}

}  // namespace zuv::app
