#include "app/win32/column_fit.h"

#include "app/win32/text_conversion.h"

namespace zuv::app {

namespace {

class GridTextMeasure : public TextMeasure {
public:
    explicit GridTextMeasure(const StringGrid& grid) : grid_(grid) {}
    int CellWidth(const std::string& text) const override { return grid_.TextWidth(Utf8ToWide(text)) + grid_.CellMarginsWidth(); }
    int HeadingWidth(int column, bool withSortMark) const override { return grid_.HeaderWidthFor(column, withSortMark); }

private:
    const StringGrid& grid_;
};

}  // namespace

void ColumnFit::NoteDrags() {
    for (int column = 0; column < GridCells::ColumnCount; ++column) {
        auto& given = given_[static_cast<std::size_t>(column)];
        const int shown = grid_.ColumnWidthOf(column);
        if (given != 0 && shown != given) core_.ColumnDragged(column, shown);
        given = shown;
    }
}

void ColumnFit::Apply() {
    NoteDrags();
    given_ = core_.GridColumnWidths(grid_.RowsWidth(), GridTextMeasure(grid_));
    for (int column = 0; column < GridCells::ColumnCount; ++column) {
        const int width = given_[static_cast<std::size_t>(column)];
        if (grid_.ColumnWidthOf(column) != width) grid_.SetColumnWidth(column, width);
    }
}

}  // namespace zuv::app
