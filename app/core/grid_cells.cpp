#include "app/core/grid_cells.h"

#include <algorithm>

#include "zuv/io/ansi_text.h"
#include "zuv/read/range_check.h"

namespace zuv::app {

namespace {
constexpr int BodyColumns = GridCells::ColumnCount - 1;
}  // namespace

GridCells::GridCells() {
    auto first = std::make_shared<Listing>();
    first->table = std::make_shared<const zuv::EntryTable>();
    first->rows = 1;
    top_ = std::move(first);
    shown_.Show(*top_->table, top_->rows, filter_, order_);
}

void GridCells::SetHeaderText(int column, std::string text) {
    headers_.at(static_cast<std::size_t>(column)) = std::move(text);
}

const std::string& GridCells::HeaderText(int column) const {
    return headers_.at(static_cast<std::size_t>(column));
}

std::optional<std::uint32_t> GridCells::NumberIn(const zuv::EntryRow& entry, int column) {
    // The compressed size comes before the size, the reverse of their order in the record.
    switch (column) {
        case 2: return entry.Version;
        case 3: return entry.Offset;
        case 4: return entry.CompressedSize;
        case 5: return entry.Size;
        default: return std::nullopt;
    }
}

void GridCells::List(std::shared_ptr<const zuv::EntryTable> table, std::int32_t rowCount) {
    auto listing = std::make_shared<Listing>();
    listing->table = std::move(table);
    listing->rows = rowCount > 0 ? rowCount : 0;
    listing->below = top_;
    // The grid has its new rows however the writing ends, a failure included, filtered and ordered as
    // before.
    top_ = listing;
    folders_.reset();
    shown_.Show(*listing->table, listing->rows, filter_, order_);

    const auto rows = std::min<std::size_t>(listing->table->size(), static_cast<std::size_t>(listing->rows));
    for (std::size_t row = 0; row < rows; ++row) {
        const zuv::EntryRow entry = (*listing->table)[row];
        for (int column = 1; column <= BodyColumns; ++column) {
            if (const auto number = NumberIn(entry, column)) {
                zuv::AsSigned32(*number);
                auto& highest = listing->highest[static_cast<std::size_t>(column)];
                highest = std::max(highest, *number);
            }
            ++listing->cellsWritten;
        }
    }
    // Every cell is the new table's now: what lay below can go.
    if (rows == static_cast<std::size_t>(listing->rows)) listing->below.reset();
}

void GridCells::Show(const NameFilter& filter, RowOrder order) {
    filter_ = filter;
    order_ = order;
    shown_.Show(*top_->table, top_->rows, filter_, order_);
    if (folders_) folders_->Reshow(filter_, order_);
}

void GridCells::ShowFolder(std::shared_ptr<const FolderTree> tree, FolderTree::Folder folder, FilterScope scope) {
    if (!folders_) folders_.emplace();
    folders_->Show(std::move(tree), top_->table, folder, scope, filter_, order_);
}

void GridCells::ShowFlat() {
    folders_.reset();
}

int GridCells::Rows() const {
    return folders_ ? folders_->Count() : shown_.Count();
}

int GridCells::ListedRows() const {
    return top_->rows;
}

int GridCells::StoredRows() const {
    return static_cast<int>(std::min<std::size_t>(top_->table->size(), static_cast<std::size_t>(top_->rows)));
}

std::string GridCells::WidestText(int column) const {
    if (column == 0) return std::to_string(std::max(1, ListedRows())) + '.';
    if (column <= 1 || column >= ColumnCount) return {};
    // Rows the top listing has not written still show a listing below it.
    std::uint32_t highest = 0;
    bool any = false;
    for (const Listing* listing = top_.get(); listing; listing = listing->below.get()) {
        if (listing->cellsWritten == 0) continue;
        highest = std::max(highest, listing->highest[static_cast<std::size_t>(column)]);
        any = true;
    }
    std::string widest = any ? std::to_string(highest) : std::string();
    // A folder row's totals and file count can be wider than any file's value; the folder view lists
    // its folders first.
    if (folders_) {
        for (std::int32_t row = 0; row < folders_->Count() && folders_->At(row).folder >= 0; ++row) {
            std::string text = folders_->FolderText(folders_->At(row).folder, column);
            // Digits of one length compare as their values do.
            if (text.size() > widest.size() || (text.size() == widest.size() && text > widest)) widest = std::move(text);
        }
    }
    return widest;
}

std::string GridCells::Text(int shownRow, int column) const {
    if (shownRow < 0 || shownRow >= Rows() || column < 0 || column >= ColumnCount) return {};
    if (folders_) {
        const FolderView::Row row = folders_->At(shownRow);
        if (row.folder >= 0) return folders_->FolderText(row.folder, column);
        if (column == 1) return folders_->FileName(row.entry);
        if (column == 0) return std::to_string(row.entry + 1) + '.';
        return ListedText(row.entry, column);
    }
    const int row = shown_.EntryAt(shownRow);
    if (column == 0) return std::to_string(row + 1) + '.';
    return ListedText(row, column);
}

std::string GridCells::ListedText(int row, int column) const {
    const std::int64_t cell = static_cast<std::int64_t>(row) * BodyColumns + (column - 1);
    for (const Listing* listing = top_.get(); listing; listing = listing->below.get()) {
        // A row the grid lost when it shrank comes back empty.
        if (row >= listing->rows) return {};
        if (cell < listing->cellsWritten) {
            const zuv::EntryRow entry = (*listing->table)[static_cast<std::size_t>(row)];
            if (const auto number = NumberIn(entry, column)) {
                // Written cells passed the signed 32-bit check when they were listed.
                return std::to_string(static_cast<std::int32_t>(*number));
            }
            return zuv::AnsiToUtf8(entry.Name);
        }
    }
    return {};
}

}  // namespace zuv::app
