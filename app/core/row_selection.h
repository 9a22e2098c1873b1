// The grid's selected rows, as the face reports them: shown rows in ranges, and the one place that turns
// selected rows into the entries they stand for.
//
// The selection is of shown rows: when the rows change (a filter, a sort, a new listing), the face's
// selection starts again from the current row, and so does the core's.
#pragma once

#include <cstdint>
#include <vector>

#include "app/core/grid_cells.h"

namespace zuv::app {

// Shown rows first to last, both included.
struct RowRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

class RowSelection {
public:
    RowSelection() = default;
    // Any ranges, overlapping or out of order; a range whose last row is before its first is none.
    explicit RowSelection(const std::vector<RowRange>& ranges);

    bool Contains(std::int32_t row) const;
    // Selected rows, each counted once.
    std::int64_t RowCount() const;
    bool Empty() const { return ranges_.empty(); }
    // Sorted, apart and not touching.
    const std::vector<RowRange>& Ranges() const { return ranges_; }

private:
    std::vector<RowRange> ranges_;
};

// The entries that `rows` of `cells` stand for, in row order: a file row its own, a folder row of the
// folder view every file below it (in table order), a row without an entry (the empty row before a
// listing, a row beyond the table) none.
std::vector<std::int32_t> EntriesOfRows(const GridCells& cells, const RowSelection& rows);

}  // namespace zuv::app
