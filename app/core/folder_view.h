// The grid's rows in the folder view: the current folder's subfolders first, then its files; or, while
// a filter is active, every file that it keeps below the folder the filter searches (the package folder,
// or the current folder and below). A folder row shows the name with a "/", the count of files below it
// (in the Offset column, which a folder has none of) and the total of their compressed sizes and sizes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/folder_tree.h"
#include "app/core/name_filter.h"
#include "app/core/row_order.h"
#include "zuv/read/entry_table.h"

namespace zuv::app {

// Where the filter searches in the folder view.
enum class FilterScope {
    WholePackage,     // every file of the package (the default)
    FolderAndBelow,   // the current folder and the folders below it
};

class FolderView {
public:
    using Folder = FolderTree::Folder;

    // A shown row: a folder, or a file's entry.
    struct Row {
        Folder folder = -1;  // -1 for a file
        std::int32_t entry = -1;
    };

    // The rows of `folder` of `tree` over `table`, filtered and ordered: files as the flat list sorts
    // them, or by path for column 0. Folders sort among themselves by name, by their file count
    // (column 3) or by their totals (columns 4 and 5), before every file.
    void Show(std::shared_ptr<const FolderTree> tree, std::shared_ptr<const zuv::EntryTable> table, Folder folder,
              FilterScope scope, const NameFilter& filter, RowOrder order);

    // The same folder of the same tree, filtered and ordered anew.
    void Reshow(const NameFilter& filter, RowOrder order) { Show(tree_, table_, current_, scope_, filter, order); }

    const FolderTree& Tree() const { return *tree_; }
    Folder Current() const { return current_; }
    FilterScope Scope() const { return scope_; }

    std::int32_t Count() const { return static_cast<std::int32_t>(rows_.size()); }
    Row At(std::int32_t row) const { return rows_.at(static_cast<std::size_t>(row)); }
    // The shown row of entry `entry`, or of folder `folder`; nullopt when it is not shown.
    std::optional<std::int32_t> RowOf(std::int32_t entry) const;
    std::optional<std::int32_t> RowOfFolder(Folder folder) const;

    // The text of a folder row's cell (UTF-8), and the name a file row shows: its path below the folder
    // its row is listed in (the current folder, or the folder the filter searched).
    std::string FolderText(Folder folder, int column) const;
    std::string FileName(std::int32_t entry) const;

    // The entries a row stands for: a file row its own, a folder row every file below it, in table order.
    std::vector<std::int32_t> EntriesOf(std::int32_t row) const;

private:
    std::shared_ptr<const FolderTree> tree_;
    std::shared_ptr<const zuv::EntryTable> table_;
    Folder current_ = FolderTree::Root;
    Folder listedFrom_ = FolderTree::Root;  // the folder whose paths the file rows' names follow
    FilterScope scope_ = FilterScope::WholePackage;
    std::vector<Row> rows_;
    std::vector<std::int32_t> rowOfEntry_;  // -1 when hidden
};

// Singular and plural: "1 file", "12 files".
std::string FileCountText(std::uint64_t count);

}  // namespace zuv::app
