// The grid of stored files: a table view that asks for its context menu on the row it belongs to (right
// click, the Menu key, Shift+F10) and starts a drag of the current row out of the window. What the menu
// holds and which files a drag offers (the selection's, when the row is one of it) are the window core's;
// the grid only reports the gestures and the rows it selects.
#pragma once

#include <QPoint>
#include <QTableView>

#include "app/core/row_selection.h"

namespace zuv::app {

class EntryGrid : public QTableView {
    Q_OBJECT
public:
    explicit EntryGrid(QWidget* parent);

    // Where a menu for the current cell opens when the keyboard asked for it: below the cell.
    QPoint CurrentCellMenuPosition() const;
    // The rows that hold a selected cell.
    RowSelection SelectedRows() const;
    // Makes `row` the current row in `column`: the selection stays when the row is one of it, and
    // becomes the row alone otherwise.
    void MakeCurrentRow(int row, int column);

signals:
    // The context menu for shown row `row` (-1 where the gesture met no row), at `globalPosition`.
    void ContextMenuAsked(int row, QPoint globalPosition);
    // The user started dragging shown row `row` out of the grid.
    void DragOutAsked(int row);
    // Space without a modifier: the preview is shown or hidden.
    void PreviewKeyPressed();
    // Backspace or Alt+Up: the folder view goes up a folder.
    void FolderUpKeyPressed();
    // Enter or Return without a modifier: the current file is opened. The view takes those keys before
    // any shortcut of the window could.
    void OpenKeyPressed();
    // The room for the rows changed: the window, the panes or a scroll bar moved.
    void ViewportResized();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};

}  // namespace zuv::app
