// The grid's cells as a Qt model over the window core's texts (GridCells), so a table of any length
// lists at once: the view asks only for the cells it shows.
#pragma once

#include <QAbstractTableModel>

#include "app/core/grid_cells.h"

namespace zuv::app {

class EntryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    EntryTableModel(const GridCells& cells, QObject* parent);

    // Around every change of the cells: the view forgets what it showed and asks again.
    void BeginChange();
    void EndChange();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const GridCells& cells_;
};

}  // namespace zuv::app
