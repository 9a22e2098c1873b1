/*
 * Turns any set of row ranges into one sorted, merged list, which Contains searches and RowCount
 * sums, and maps selected rows to entries through GridCells.
 */
#include "app/core/row_selection.h"

#include <algorithm>

namespace zuv::app {

RowSelection::RowSelection(const std::vector<RowRange>& ranges) {
    std::vector<RowRange> sorted;
    for (const RowRange& range : ranges) {
        if (range.last >= range.first) sorted.push_back(range);
    }
    // Sorting by first row lets one pass merge; the 64-bit sum below keeps last + 1 from
    // overflowing at the largest int32.
    std::sort(sorted.begin(), sorted.end(), [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
    for (const RowRange& range : sorted) {
        // Touching ranges join: 1-2 and 3-4 are 1-4.
        if (!ranges_.empty() && static_cast<std::int64_t>(range.first) <= std::int64_t{ranges_.back().last} + 1) {
            // Taking the larger end keeps a range inside the previous one from shrinking it: 1-9
            // then 3-4 stays 1-9.
            ranges_.back().last = std::max(ranges_.back().last, range.last);
        } else {
            ranges_.push_back(range);
        }
    }
}

bool RowSelection::Contains(std::int32_t row) const {
    // upper_bound finds the first range starting after row; with ranges sorted and apart, only the
    // one before it can hold row.
    const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), row,
                                        [](std::int32_t value, const RowRange& range) { return value < range.first; });
    return after != ranges_.begin() && row <= std::prev(after)->last;
}

std::int64_t RowSelection::RowCount() const {
    std::int64_t count = 0;
    // Summed in 64 bits, since a range over all int32 values holds more rows than int32 can count.
    for (const RowRange& range : ranges_) count += std::int64_t{range.last} - range.first + 1;
    return count;
}

std::vector<std::int32_t> EntriesOfRows(const GridCells& cells, const RowSelection& rows) {
    std::vector<std::int32_t> entries;
    for (const RowRange& range : rows.Ranges()) {
        // Each range is clamped to the shown rows 0 to Rows() - 1.
        const std::int32_t last = std::min(range.last, cells.Rows() - 1);
        for (std::int32_t row = std::max(range.first, 0); row <= last; ++row) {
            if (const FolderView* folders = cells.Folders()) {
                // A folder row stands for every file below it.
                const std::vector<std::int32_t> below = folders->EntriesOf(row);
                entries.insert(entries.end(), below.begin(), below.end());
                continue;
            }
            const std::int32_t entry = cells.EntryAt(row);
            if (entry < cells.StoredRows()) entries.push_back(entry);
        }
    }
    return entries;
}

}  // namespace zuv::app
