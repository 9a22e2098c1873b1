#include "app/entry_table_model.h"

#include <QApplication>
#include <QPalette>

#include "zuv/ansi_text.h"
#include "zuv/range_check.h"

namespace {
constexpr int BodyColumns = EntryTableModel::ColumnCount - 1;
}  // namespace

EntryTableModel::EntryTableModel(QObject* parent) : QAbstractTableModel(parent) {
    auto first = std::make_shared<Listing>();
    first->table = std::make_shared<const EntryTable>();
    first->rows = 1;
    top_ = std::move(first);
}

void EntryTableModel::SetHeaderText(int column, const QString& text) {
    headers_.at(static_cast<std::size_t>(column)) = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

std::optional<std::uint32_t> EntryTableModel::NumberIn(const zuv::PackageEntry& entry, int column) {
    // The compressed size comes before the size, the reverse of their order in the record.
    switch (column) {
        case 2: return entry.Version;
        case 3: return entry.Offset;
        case 4: return entry.CompressedSize;
        case 5: return entry.Size;
        default: return std::nullopt;
    }
}

void EntryTableModel::List(std::shared_ptr<const EntryTable> table, std::int32_t rowCount) {
    auto listing = std::make_shared<Listing>();
    listing->table = std::move(table);
    listing->rows = rowCount > 0 ? rowCount : 0;
    listing->below = top_;

    // The view learns of the new rows however the writing ends, a failure included.
    beginResetModel();
    top_ = listing;
    struct EndReset {
        EntryTableModel* model;
        ~EndReset() { model->endResetModel(); }
    } endReset{this};

    const auto rows = std::min<std::size_t>(listing->table->size(), static_cast<std::size_t>(listing->rows));
    for (std::size_t row = 0; row < rows; ++row) {
        const zuv::PackageEntry& entry = (*listing->table)[row];
        for (int column = 1; column <= BodyColumns; ++column) {
            if (const auto number = NumberIn(entry, column)) zuv::AsSigned32(*number);
            ++listing->cellsWritten;
        }
    }
    // Every cell is the new table's now: what lay below can go.
    if (rows == static_cast<std::size_t>(listing->rows)) listing->below.reset();
}

int EntryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : top_->rows;
}

int EntryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString EntryTableModel::BodyText(int row, int column) const {
    const std::int64_t cell = static_cast<std::int64_t>(row) * BodyColumns + (column - 1);
    for (const Listing* listing = top_.get(); listing; listing = listing->below.get()) {
        // A row the grid lost when it shrank comes back empty.
        if (row >= listing->rows) return {};
        if (cell < listing->cellsWritten) {
            const zuv::PackageEntry& entry = (*listing->table)[static_cast<std::size_t>(row)];
            if (const auto number = NumberIn(entry, column)) {
                // Written cells passed the signed 32-bit check when they were listed.
                return QString::number(static_cast<std::int32_t>(*number));
            }
            return QString::fromStdString(zuv::AnsiToUtf8(entry.Name));
        }
    }
    return {};
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) {
        if (index.column() == 0) return QString::number(index.row() + 1) + u'.';
        return BodyText(index.row(), index.column());
    }
    // The numbering column is fixed, drawn like the header.
    if (role == Qt::BackgroundRole && index.column() == 0) return QApplication::palette().button();
    return {};
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
    return headers_.at(static_cast<std::size_t>(section));
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The numbering column cannot be selected; body cells can, but never edited.
    if (index.column() == 0) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
