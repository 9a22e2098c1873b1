#include "app/qt/entry_table_model.h"

#include <QApplication>
#include <QPalette>

namespace zuv::app {

EntryTableModel::EntryTableModel(const GridCells& cells, QObject* parent) : QAbstractTableModel(parent), cells_(cells) {}

void EntryTableModel::BeginChange() {
    beginResetModel();
}

void EntryTableModel::EndChange() {
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, GridCells::ColumnCount - 1);
}

int EntryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cells_.Rows();
}

int EntryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GridCells::ColumnCount;
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(cells_.Text(index.row(), index.column()));
    // The numbering column is fixed, drawn like the header.
    if (role == Qt::BackgroundRole && index.column() == 0) return QApplication::palette().button();
    return {};
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= GridCells::ColumnCount)
        return {};
    return QString::fromStdString(cells_.HeaderText(section));
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The numbering column cannot be selected; body cells can, but never edited. Any cell drags its
    // row's stored file out of the window.
    if (index.column() == 0) return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

}  // namespace zuv::app
