// Gives the Win32 grid's columns the widths the core decides (column_widths.h), measured in the grid's
// font. A column found at another width than the one last given was dragged by the user: the core is
// told, and keeps that width.
#pragma once

#include "app/core/column_widths.h"
#include "app/core/window_core.h"
#include "app/win32/string_grid.h"

namespace zuv::app {

class ColumnFit {
public:
    ColumnFit(StringGrid& grid, WindowCore& core) : grid_(grid), core_(core) {}

    void Apply();
    // Tells the core of the columns the user dragged since the widths were last given.
    void NoteDrags();

private:
    StringGrid& grid_;
    WindowCore& core_;
    ColumnWidthList given_{};
};

}  // namespace zuv::app
