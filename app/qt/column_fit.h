// Gives the grid's columns the widths the core decides (column_widths.h), measured in the grid's font:
// on each change of the rows, of the sort mark and of the grid's width. A border the user drags is
// told to the core, which keeps that width.
#pragma once

#include <QObject>

namespace zuv::app {

class EntryGrid;
class GridHeader;
class WindowCore;

class ColumnFit : public QObject {
public:
    ColumnFit(EntryGrid& grid, GridHeader& header, WindowCore& core);

    void Apply();

private:
    EntryGrid& grid_;
    GridHeader& header_;
    WindowCore& core_;
    bool applying_ = false;
};

}  // namespace zuv::app
