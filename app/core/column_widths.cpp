/*
 * Decides the grid's column widths. Every column other than Filename takes its kept width, or else
 * the larger of its widest cell and its heading. Filename takes its kept width, or else the free
 * width left after the others, but never less than the larger of its design width and its heading.
 * Keep and Scale change the kept widths that Decide prefers.
 */
#include "app/core/column_widths.h"

#include <algorithm>
#include <cstdint>

#include "app/core/window_design.h"

namespace zuv::app {

void ColumnWidths::Keep(int column, int width) {
    // A column outside 0 .. ColumnCount - 1 is ignored.
    if (column >= 0 && column < GridCells::ColumnCount) kept_[static_cast<std::size_t>(column)] = width;
}

void ColumnWidths::Scale(int numerator, int denominator) {
    if (denominator <= 0) return;
    for (std::optional<int>& width : kept_) {
        // Adding half the denominator before dividing rounds to the nearest pixel; e.g. 101 at 3/2
        // gives (303 + 1) / 2 = 152. The 64-bit product stays in range for large widths.
        if (width) *width = static_cast<int>((std::int64_t{*width} * numerator + denominator / 2) / denominator);
    }
}

ColumnWidthList ColumnWidths::Decide(const GridCells& cells, int freeWidth, const TextMeasure& measure) const {
    ColumnWidthList widths{};
    const int sorted = cells.Order().column;  // 0 for the table's order, which shows no mark
    const auto heading = [&](int column) { return measure.HeadingWidth(column, column != 0 && column == sorted); };
    int taken = 0;
    for (int column = 0; column < GridCells::ColumnCount; ++column) {
        if (column == NameColumn) continue;
        const auto index = static_cast<std::size_t>(column);
        widths[index] = kept_[index] ? *kept_[index]
                                     : std::max(measure.CellWidth(cells.WidestText(column)), heading(column));
        taken += widths[index];
    }
    const auto name = static_cast<std::size_t>(NameColumn);
    const int fewest = std::max(design::ColumnWidth, heading(NameColumn));
    // A kept Filename width wins even below the minimum; e.g. 800 free with 500 taken gives 300,
    // unless fewest is larger.
    widths[name] = kept_[name] ? *kept_[name] : std::max(fewest, freeWidth - taken);
    return widths;
}

}  // namespace zuv::app
