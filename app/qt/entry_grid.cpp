#include "app/qt/entry_grid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QShortcut>

namespace zuv::app {

EntryGrid::EntryGrid(QWidget* parent) : QTableView(parent) {
    // Shift+F10 asks for the menu as the Menu key does; the platform sends no menu event for it.
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    shiftF10->setContext(Qt::WidgetShortcut);
    connect(shiftF10, &QShortcut::activated, this, [this] {
        emit ContextMenuAsked(currentIndex().isValid() ? currentIndex().row() : -1, CurrentCellMenuPosition());
    });
    // Rows are dragged out, never moved or dropped inside the grid.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // Tab leaves the grid for the window's next control instead of moving between cells.
    setTabKeyNavigation(false);
}

void EntryGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    emit ViewportResized();
}

QPoint EntryGrid::CurrentCellMenuPosition() const {
    const QRect cell = visualRect(currentIndex());
    if (!cell.isValid() || !viewport()->rect().intersects(cell)) return viewport()->mapToGlobal(QPoint(0, 0));
    return viewport()->mapToGlobal(cell.bottomLeft());
}

RowSelection EntryGrid::SelectedRows() const {
    std::vector<RowRange> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) rows.push_back({range.top(), range.bottom()});
    return RowSelection(rows);
}

void EntryGrid::MakeCurrentRow(int row, int column) {
    const QModelIndex target = model()->index(row, column);
    if (SelectedRows().Contains(row)) {
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    } else {
        setCurrentIndex(target);
    }
    scrollTo(target);
}

void EntryGrid::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The right press has already made the cell under the mouse current; outside the rows there is none.
        const QModelIndex under = indexAt(viewport()->mapFromGlobal(event->globalPos()));
        emit ContextMenuAsked(under.isValid() ? under.row() : -1, event->globalPos());
        return;
    }
    emit ContextMenuAsked(currentIndex().isValid() ? currentIndex().row() : -1, CurrentCellMenuPosition());
}

void EntryGrid::keyPressEvent(QKeyEvent* event) {
    // Space would select the current cell, which a click or an arrow key has selected already.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit PreviewKeyPressed();
        return;
    }
    // The view takes Alt+Up for itself before the window's shortcut sees it.
    const bool altUp = event->key() == Qt::Key_Up && event->modifiers() == Qt::AltModifier;
    if (altUp || (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier)) {
        event->accept();
        emit FolderUpKeyPressed();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit OpenKeyPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void EntryGrid::startDrag(Qt::DropActions) {
    // The view's own drag would offer the cells' texts; the window offers the stored file instead.
    if (currentIndex().isValid()) emit DragOutAsked(currentIndex().row());
}

}  // namespace zuv::app
