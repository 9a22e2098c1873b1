/*
 * Builds the rows the folder view shows for one folder. It answers which row holds an entry or a
 * folder, what a folder row's cells read and which entries a row stands for. Without an active
 * filter the rows are the folder's subfolders followed by its own files. With a filter they are
 * the matching files at any depth, below either the current folder or the package folder depending
 * on the scope. Show keeps the tree and table it is given for the later queries.
 */
#include "app/core/folder_view.h"

#include <algorithm>

namespace zuv::app {

std::string FileCountText(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

void FolderView::Show(std::shared_ptr<const FolderTree> tree, std::shared_ptr<const zuv::EntryTable> table,
                      Folder folder, FilterScope scope, const NameFilter& filter, RowOrder order) {
    tree_ = std::move(tree);
    table_ = std::move(table);
    current_ = folder;
    scope_ = scope;
    rows_.clear();

    std::vector<std::int32_t> files;
    if (filter.Active()) {
        // With the whole-package scope the search starts at the package folder whatever folder is
        // current; FileName later shortens names relative to listedFrom_.
        listedFrom_ = scope == FilterScope::WholePackage ? FolderTree::Root : folder;
        for (const std::int32_t entry : tree_->EntriesBelow(listedFrom_)) {
            if (filter.Keeps((*table_)[static_cast<std::size_t>(entry)].Name)) files.push_back(entry);
        }
    } else {
        listedFrom_ = folder;
        // This is a copy, so sorting it leaves the tree's own order untouched.
        std::vector<Folder> folders = tree_->SubfoldersOf(folder);
        // In byte order of their names already; other columns sort them by what the column shows of them.
        const auto key = [&](Folder each) -> std::uint64_t {
            switch (order.column) {
                // Columns 3, 4 and 5 sort by file count, packed size and unpacked size, matching
                // what FolderText shows.
                case 3: return tree_->EntriesBelow(each).size();
                case 4: return tree_->CompressedSizeBelow(each);
                case 5: return tree_->SizeBelow(each);
                default: return 0;
            }
        };
        if (order.column >= 3) {
            // A stable sort keeps folders with equal keys in the byte order of their names.
            std::stable_sort(folders.begin(), folders.end(), [&](Folder a, Folder b) {
                return order.descending ? key(b) < key(a) : key(a) < key(b);
            });
        } else if (order.column == 1 && order.descending) {
            std::reverse(folders.begin(), folders.end());
        }
        rows_.reserve(folders.size() + tree_->FilesOf(folder).size());
        for (const Folder each : folders) rows_.push_back({each, -1});
        const auto own = tree_->FilesOf(folder);
        files.assign(own.begin(), own.end());
    }
    // Without a sort column, in byte order of their paths, as a folder lists them; otherwise as the
    // flat list sorts its rows.
    SortEntries(files, *table_, order);
    for (const std::int32_t entry : files) rows_.push_back({-1, entry});

    // An entry on no row stays at -1, which RowOf reports as nullopt.
    rowOfEntry_.assign(table_->size(), -1);
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].entry >= 0) rowOfEntry_[static_cast<std::size_t>(rows_[row].entry)] = static_cast<std::int32_t>(row);
    }
}

std::optional<std::int32_t> FolderView::RowOf(std::int32_t entry) const {
    if (entry < 0 || static_cast<std::size_t>(entry) >= rowOfEntry_.size()) return std::nullopt;
    const std::int32_t row = rowOfEntry_[static_cast<std::size_t>(entry)];
    if (row < 0) return std::nullopt;
    return row;
}

std::optional<std::int32_t> FolderView::RowOfFolder(Folder folder) const {
    // Folder rows come first.
    for (std::size_t row = 0; row < rows_.size() && rows_[row].folder >= 0; ++row) {
        if (rows_[row].folder == folder) return static_cast<std::int32_t>(row);
    }
    return std::nullopt;
}

std::string FolderView::FolderText(Folder folder, int column) const {
    switch (column) {
        // The trailing "/" marks the row as a folder.
        case 1: return std::string(tree_->NameOf(folder)) + '/';
        case 3: return FileCountText(tree_->EntriesBelow(folder).size());
        case 4: return std::to_string(tree_->CompressedSizeBelow(folder));
        case 5: return std::to_string(tree_->SizeBelow(folder));
        default: return {};
    }
}

std::string FolderView::FileName(std::int32_t entry) const {
    const std::optional<std::string_view> path = tree_->PathOfEntry(entry);
    if (!path) return {};
    const std::string& folder = tree_->PathOf(listedFrom_);
    // The listed folder's path and its "/" are dropped; e.g. listed from "a", the path "a/b/c.txt"
    // shows as "b/c.txt". From the package folder, the whole path shows.
    return std::string(folder.empty() ? *path : path->substr(folder.size() + 1));
}

std::vector<std::int32_t> FolderView::EntriesOf(std::int32_t row) const {
    // A row out of range stands for no entries.
    if (row < 0 || row >= Count()) return {};
    const Row shown = At(row);
    if (shown.folder < 0) return {shown.entry};
    const auto below = tree_->EntriesBelow(shown.folder);
    std::vector<std::int32_t> entries(below.begin(), below.end());
    // Sorted by entry index, so a folder's entries come back in table order rather than path
    // order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace zuv::app
