// The catalogue grid: a virtual list view in report mode over the core's GridCells. Rows are not stored
// in the control; it asks for each text as it draws, so a table of any length lists at once.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <array>
#include <optional>
#include <string>

#include "app/core/grid_cells.h"
#include "app/core/row_selection.h"
#include "app/core/window_design.h"
#include "app/win32/dpi_scale.h"

namespace zuv::app {

class StringGrid {
public:
    // At 96 pixels per inch: shown through the grid's DpiScale.
    static constexpr int RowHeight = design::RowHeight;
    static constexpr int NumberColumnWidth = design::NumberColumnWidth;
    static constexpr int ColumnWidth = design::ColumnWidth;
    // Room a cell keeps around its text, on both sides together.
    static constexpr int CellMargins = 12;

    // A child of `parent` with the control id `id`, its 6 columns 64 pixels wide at `scale`, in `font`,
    // reading its texts from `cells`.
    StringGrid(HWND parent, int id, HFONT font, const DpiScale& scale, const GridCells& cells);
    ~StringGrid();
    StringGrid(const StringGrid&) = delete;
    StringGrid& operator=(const StringGrid&) = delete;

    HWND Handle() const { return handle_; }

    void SetColumnWidth(int column, int width);
    int ColumnWidthOf(int column) const;
    // The width column `column` needs to show its header text whole, with room for the sort mark
    // where `withSortMark`.
    int HeaderWidthFor(int column, bool withSortMark) const;
    // The width `text` takes in the grid's font, and the width the rows have (the client area, less a
    // vertical scroll bar that shows).
    int TextWidth(const std::wstring& text) const;
    int RowsWidth() const;
    // The sort mark on the header of `column` (1 to 5), none on the others; none at all for column 0.
    void ShowSortMark(int column, bool descending);
    // Takes the row count and the header texts from the cells and redraws every row. The selection
    // starts again from the current row, or from the first row when there is none.
    void Refresh();
    // Makes body row `row` the current (focused) row and scrolls it into view: the selection stays when
    // the row is one of it, and becomes the row alone otherwise; -1 selects none.
    void SelectRow(std::int32_t row);
    // Holds off the grid's drawing (false) while its rows change, and repaints them all once (true).
    void SetRedraw(bool redraw);
    // Ctrl+A: every row selected; the current row stays.
    void SelectAll();
    // The selected rows.
    RowSelection SelectedRows() const;

    // The grid's sizes at a DPI: its font, the rows' height and the cells' margins.
    void Rescale(HFONT font, const DpiScale& scale);
    const DpiScale& Scale() const { return scale_; }
    int CellMarginsWidth() const { return scale_(CellMargins); }

    // The grid's notifications to its parent: the texts of the cells and the colour of the fixed column.
    // nullopt for a notification of another control, or one the grid leaves to the system.
    std::optional<LRESULT> Notify(const NMHDR& notification);

private:
    // The control's rows are as high as its tallest part: a transparent image list of one pixel's width
    // sets them to RowHeight.
    void SetRowHeight();
    // Selects or deselects body row `row`; -1 stands for every row.
    void SetSelected(std::int32_t row, bool selected);
    // Sets the states of `mask` of body row `row` to `value`; -1 stands for every row.
    void SetState(std::int32_t row, UINT mask, UINT value);

    HWND handle_;
    DpiScale scale_;
    const GridCells& cells_;
    // The header texts shown.
    std::array<std::wstring, GridCells::ColumnCount> headers_;
    HIMAGELIST rowHeightImages_ = nullptr;
    // The row SelectRow selected last, which may have lost its selection to the user since.
    std::int32_t selectedRow_ = -1;
    bool redraw_ = true;
};

}  // namespace zuv::app
