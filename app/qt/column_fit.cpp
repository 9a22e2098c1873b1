#include "app/qt/column_fit.h"

#include <QStyle>

#include "app/core/window_core.h"
#include "app/qt/entry_grid.h"
#include "app/qt/grid_header.h"

namespace zuv::app {

namespace {

class GridTextMeasure : public TextMeasure {
public:
    GridTextMeasure(const EntryGrid& grid, const GridHeader& header) : grid_(grid), header_(header) {}

    int CellWidth(const std::string& text) const override {
        // The view draws a cell's text inside the focus frame's margin on both sides, and a grid line;
        // the view elides a few pixels sooner than that sum says (seen on the numbering column), so a
        // digit's width more is given.
        const int margin = grid_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid_) + 1;
        const QFontMetrics& metrics = grid_.fontMetrics();
        return metrics.horizontalAdvance(QString::fromStdString(text)) + 2 * margin + 1 + metrics.horizontalAdvance(QLatin1Char('0'));
    }
    int HeadingWidth(int column, bool withSortMark) const override { return header_.FitWidth(column, withSortMark); }

private:
    const EntryGrid& grid_;
    const GridHeader& header_;
};

}  // namespace

ColumnFit::ColumnFit(EntryGrid& grid, GridHeader& header, WindowCore& core)
    : QObject(&grid), grid_(grid), header_(header), core_(core) {
    connect(&grid, &EntryGrid::ViewportResized, this, &ColumnFit::Apply);
    connect(&header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!applying_) core_.ColumnDragged(column, width);
    });
}

void ColumnFit::Apply() {
    if (header_.count() < GridCells::ColumnCount) return;
    const ColumnWidthList widths = core_.GridColumnWidths(grid_.viewport()->width(), GridTextMeasure(grid_, header_));
    applying_ = true;
    for (int column = 0; column < GridCells::ColumnCount; ++column) {
        const int width = widths[static_cast<std::size_t>(column)];
        if (header_.sectionSize(column) != width) header_.resizeSection(column, width);
    }
    applying_ = false;
}

}  // namespace zuv::app
