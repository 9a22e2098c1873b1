// The grid's cells over the entry table: column 0 numbers the rows ("1.", "2.", ...), columns 1 to 5
// show each entry's name, version, offset, compressed size and size. Cells are made when the view asks
// for them, so a table of any length lists at once.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "zuv/package_entry.h"

using EntryTable = std::vector<zuv::PackageEntry>;

class EntryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 6;

    // One numbered, empty row: the grid as the window first shows it.
    explicit EntryTableModel(QObject* parent);

    void SetHeaderText(int column, const QString& text);

    // Gives the grid `rowCount` numbered rows and writes `table` into them, row by row and each row
    // from column 1 to 5. A number that is no signed 32-bit value fails with "Range check error" and
    // ends the writing at its cell: the cells before it show the new table, the cells from it on keep
    // what they showed before (empty in rows the grid did not have).
    void List(std::shared_ptr<const EntryTable> table, std::int32_t rowCount);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The number a column shows for an entry, as stored; nullopt for the name.
    static std::optional<std::uint32_t> NumberIn(const zuv::PackageEntry& entry, int column);

private:
    // One listing: its table and how many cells of it were written, over what the grid showed before.
    struct Listing {
        std::shared_ptr<const EntryTable> table;
        int rows = 0;
        std::int64_t cellsWritten = 0;  // counted row by row over columns 1 to 5
        std::shared_ptr<const Listing> below;
    };

    QString BodyText(int row, int column) const;

    std::shared_ptr<const Listing> top_;
    std::array<QString, ColumnCount> headers_;
};
