// The rows the grid shows: a view over the entry table, body row -> entry index, after the filter and
// the order. Without a filter and in table order it is the identity and holds no memory.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/name_filter.h"
#include "app/core/row_order.h"
#include "zuv/read/entry_table.h"

namespace zuv::app {

class ShownRows {
public:
    // Rows 0 .. rowCount - 1 of a listing whose first entries are `table`'s (rows past the table's end
    // have no entry and never match a filter), filtered and ordered.
    void Show(const zuv::EntryTable& table, std::int32_t rowCount, const NameFilter& filter, RowOrder order);

    std::int32_t Count() const;
    // The entry index (the listing's row) that shown row `row` shows; `row` lies below Count().
    std::int32_t EntryAt(std::int32_t row) const;
    // The shown row of entry `entry`, or nullopt when the filter hides it.
    std::optional<std::int32_t> RowOf(std::int32_t entry) const;

private:
    bool identity_ = true;
    std::int32_t rowCount_ = 0;
    std::vector<std::int32_t> entries_;  // when not the identity
    std::vector<std::int32_t> rowOf_;    // entry -> shown row, -1 when hidden
};

// The entries of rows 0 .. rowCount - 1 that `filter` keeps, in table order. The filtering the user
// waits for while typing (bench/filter_bench.cpp measures it).
std::vector<std::int32_t> EntriesKept(const zuv::EntryTable& table, std::int32_t rowCount,
                                      const NameFilter& filter);

}  // namespace zuv::app
