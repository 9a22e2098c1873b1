// The catalogue grid: a virtual list view in report mode over the core's GridCells. Rows are not stored
// in the control; it asks for each text as it draws, so a table of any length lists at once.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <optional>

#include "app/core/grid_cells.h"

class StringGrid {
public:
    static constexpr int RowHeight = 20;
    static constexpr int NumberColumnWidth = 30;
    static constexpr int ColumnWidth = 64;

    // A child of `parent` with the control id `id`, its 6 columns 64 pixels wide, in `font`, reading
    // its texts from `cells`.
    StringGrid(HWND parent, int id, HFONT font, const GridCells& cells);
    ~StringGrid();
    StringGrid(const StringGrid&) = delete;
    StringGrid& operator=(const StringGrid&) = delete;

    HWND Handle() const { return handle_; }

    void SetColumnWidth(int column, int width);
    // Takes the row count and the header texts from the cells and redraws every row; when no row is
    // selected, the first one becomes current.
    void Refresh();
    // Selects and focuses body row `row` and scrolls it into view.
    void SelectRow(std::int32_t row);

    // The grid's notifications to its parent: the texts of the cells and the colour of the fixed column.
    // nullopt for a notification of another control, or one the grid leaves to the system.
    std::optional<LRESULT> Notify(const NMHDR& notification);

private:
    // The control's rows are as high as its tallest part: a transparent image list of one pixel's width
    // sets them to RowHeight.
    void SetRowHeight();

    HWND handle_;
    const GridCells& cells_;
    HIMAGELIST rowHeightImages_ = nullptr;
};
