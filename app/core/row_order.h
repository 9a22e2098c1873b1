// The order of the grid's shown rows: table order, or sorted by one of columns 1 to 5.
#pragma once

#include <cstdint>
#include <vector>

#include "zuv/read/entry_table.h"

namespace zuv::app {

struct RowOrder {
    int column = 0;  // 0: table order; 1 to 5: the grid's columns (name, version, offset, compressed, size)
    bool descending = false;

    bool operator==(const RowOrder&) const = default;
};

// The order after a click on the header of `column`: column 0 restores table order; a second click on
// the sorted column reverses it; another column sorts ascending by it.
RowOrder OrderAfterHeaderClick(RowOrder current, int column);

// Sorts entry indices (each below the table's size or not: indices past the table's end, rows the grid
// has without an entry, go last in their own order). Numbers sort as numbers, names by CompareNames; equal
// keys keep the order they came in, whichever the direction.
void SortEntries(std::vector<std::int32_t>& entries, const zuv::EntryTable& table, RowOrder order);

}  // namespace zuv::app
