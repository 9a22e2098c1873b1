// The widths of the grid's columns, decided alike for every face: each number column (the numbering
// column 0 and columns 2 to 5) fits the widest value the listing holds and its heading, and the
// Filename column takes the rest of the grid's width, never less than its design width. Only the
// heading of the sorted column keeps room for the sort mark, so that the others give that room to the
// name. A column the user dragged to a width keeps it until another package is listed.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/core/grid_cells.h"

namespace zuv::app {

// What a face measures in its own pixels and font.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The width a body cell needs to show `text` (UTF-8) whole, its margins included.
    virtual int CellWidth(const std::string& text) const = 0;
    // The width the heading of `column` needs to show its text whole, with the room of a sort mark
    // beside it when `withSortMark`.
    virtual int HeadingWidth(int column, bool withSortMark) const = 0;
};

using ColumnWidthList = std::array<int, GridCells::ColumnCount>;

class ColumnWidths {
public:
    static constexpr int NameColumn = 1;

    // The widths for a grid whose rows have `freeWidth` pixels, over the cells `cells` lists.
    ColumnWidthList Decide(const GridCells& cells, int freeWidth, const TextMeasure& measure) const;

    // The user dragged `column` to `width`; it stays so until Forget.
    void Keep(int column, int width);
    // Every kept width becomes `numerator` / `denominator` of itself, rounded to the nearest pixel.
    void Scale(int numerator, int denominator);
    // A new listing: every column fits again.
    void Forget() { kept_ = {}; }

private:
    std::array<std::optional<int>, GridCells::ColumnCount> kept_;
};

}  // namespace zuv::app
