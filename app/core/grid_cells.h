// The texts of the grid's cells over the entry table. Row 0 is the header; column 0 of every body row
// numbers it ("1.", "2.", ...); columns 1 to 5 show each entry's name, version, offset, compressed size
// and size. Texts are made when a face asks for them, so a table of any length lists at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/folder_view.h"
#include "app/core/name_filter.h"
#include "zuv/read/entry_table.h"
#include "app/core/row_order.h"
#include "app/core/shown_rows.h"

namespace zuv::app {

class GridCells {
public:
    static constexpr int ColumnCount = 6;

    // One numbered, empty body row and an empty header: the grid as the window first shows it.
    GridCells();

    void SetHeaderText(int column, std::string text);
    const std::string& HeaderText(int column) const;

    // Gives the grid `rowCount` numbered body rows and writes `table` into them, row by row and each row
    // from column 1 to 5. A number that is no signed 32-bit value fails with "Range check error" and
    // ends the writing at its cell: the cells before it show the new table, the cells from it on keep
    // what they showed before (empty in rows the grid did not have).
    void List(std::shared_ptr<const zuv::EntryTable> table, std::int32_t rowCount);

    // Shows only the rows `filter` keeps, in `order`; the listing keeps both until they change.
    void Show(const NameFilter& filter, RowOrder order);

    // The folder view (folder_view.h) of `folder` of `tree`, the listed table's folders, in place of the
    // flat list, filtered and ordered as the flat list is; ShowFlat goes back to the flat list, which
    // a new listing also does. Folders() is the folder view while it is shown, else null.
    void ShowFolder(std::shared_ptr<const FolderTree> tree, FolderTree::Folder folder, FilterScope scope);
    void ShowFlat();
    const FolderView* Folders() const { return folders_ ? &*folders_ : nullptr; }

    // Body rows shown; body row r is the grid's row r + 1.
    int Rows() const;
    // Body rows listed, shown or not.
    int ListedRows() const;
    // Listed rows that show an entry of the table (all of them, but for a listing longer than its table).
    int StoredRows() const;
    // The UTF-8 text of body row `row`, column `column`. Column 0 numbers the row's entry ("17."),
    // whatever the filter and the order.
    std::string Text(int row, int column) const;
    // The listing's row (its entry index) that body row `row` shows (-1 for a folder row), and back.
    std::int32_t EntryAt(int row) const { return folders_ ? folders_->At(row).entry : shown_.EntryAt(row); }
    std::optional<std::int32_t> RowOf(std::int32_t entry) const {
        return folders_ ? folders_->RowOf(entry) : shown_.RowOf(entry);
    }
    const NameFilter& Filter() const { return filter_; }
    RowOrder Order() const { return order_; }
    // The widest text column `column` shows in any listed row, filter or not: the highest number of
    // the numbering column ("100000.") or of a number column, or the folder view's widest folder cell
    // (a file count, a total); empty for the name column.
    std::string WidestText(int column) const;

    // The number a column shows for an entry, as stored; nullopt for the name.
    static std::optional<std::uint32_t> NumberIn(const zuv::EntryRow& entry, int column);

private:
    // One listing: its table and how many cells of it were written, over what the grid showed before.
    struct Listing {
        std::shared_ptr<const zuv::EntryTable> table;
        int rows = 0;
        std::int64_t cellsWritten = 0;  // counted row by row over columns 1 to 5
        std::array<std::uint32_t, ColumnCount> highest{};  // of the written cells, per number column
        std::shared_ptr<const Listing> below;
    };

    // The text of column `column` (1 to 5) of the listing's row `row`.
    std::string ListedText(int row, int column) const;

    std::shared_ptr<const Listing> top_;
    NameFilter filter_;
    RowOrder order_;
    ShownRows shown_;
    std::optional<FolderView> folders_;
    std::array<std::string, ColumnCount> headers_;
};

}  // namespace zuv::app
