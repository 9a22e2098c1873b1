/*
 * Indexes the folder tree that unpacking would make. The constructor first walks the tree's files
 * in path order, recording each file's entry, its position and running sums of its sizes. It then
 * walks the folders breadth first, so that each folder knows its own files, its subfolders and the
 * [begin, end) range of path-order positions its files occupy at any depth. Queries below a folder
 * are then spans and differences of running sums, and Find binary-searches the folders sorted by
 * path.
 */
#include "app/core/folder_tree.h"

#include <algorithm>

#include "zuv/unpack/output_tree.h"

namespace zuv::app {

FolderTree FolderTree::Of(const std::filesystem::path& package, const zuv::EntryTable& table) {
    return FolderTree(zuv::PackageTree(zuv::MakeOutputTree(package, table)), table);
}

FolderTree::FolderTree(zuv::PackageTree tree, const zuv::EntryTable& table) : tree_(std::move(tree)) {
    const auto& files = tree_.tree().files();
    entries_.reserve(files.size());
    // These hold one more value than there are files: sizesBefore_[i] sums the first i files, so
    // the range [b, e) sums to sizesBefore_[e] - sizesBefore_[b].
    sizesBefore_.reserve(files.size() + 1);
    compressedBefore_.reserve(files.size() + 1);
    sizesBefore_.push_back(0);
    compressedBefore_.push_back(0);
    // An entry that unpacking does not write stays at -1.
    positionOfEntry_.assign(table.size(), -1);
    for (const auto& file : files) {
        const auto entry = static_cast<std::int32_t>(file.entry);
        positionOfEntry_[file.entry] = static_cast<std::int32_t>(entries_.size());
        entries_.push_back(entry);
        const zuv::EntryRow row = table[file.entry];
        // E.g. sizes 5, 7 and 3 give sizesBefore_ 0, 5, 12, 15.
        sizesBefore_.push_back(sizesBefore_.back() + row.Size);
        compressedBefore_.push_back(compressedBefore_.back() + row.CompressedSize);
    }

    // Folder by folder, breadth first (a deep tree needs no deep stack): each child's place in path
    // order runs from where the one before it ended to the place after it.
    folders_.push_back({std::string(), -1, {}, {}, 0, static_cast<std::uint32_t>(files.size())});
    // folders_ grows inside this loop, so it is walked by index rather than by iterator, and newly
    // added children are visited later.
    for (std::size_t index = 0; index < folders_.size(); ++index) {
        // The path is copied because push_back in the callback may reallocate folders_, which
        // would leave a reference dangling.
        const std::string path = folders_[index].path;
        std::uint32_t place = folders_[index].begin;
        tree_.ForEachChild(path, place, [&](std::string_view name, zuv::PackageTree::Node node,
                                            zuv::PackageTree::Position next) {
            const auto end = static_cast<std::uint32_t>(next);
            if (node.file) {
                // folders_[index] is looked up again on each call, because an earlier push_back
                // may have moved the vector.
                folders_[index].files.push_back(static_cast<std::int32_t>(node.file->entry));
            } else {
                FolderNode child;
                child.path = path.empty() ? std::string(name) : path + '/' + std::string(name);
                child.parent = static_cast<Folder>(index);
                // A child's files span from where the previous child ended up to next; e.g. place
                // 4 and next 9 give [4, 9).
                child.begin = place;
                child.end = end;
                folders_[index].subfolders.push_back(static_cast<Folder>(folders_.size()));
                folders_.push_back(std::move(child));
            }
            place = end;
            return true;
        });
    }
    byPath_.resize(folders_.size());
    for (std::size_t i = 0; i < byPath_.size(); ++i) byPath_[i] = static_cast<Folder>(i);
    // Sorting by path in byte order lets Find use lower_bound.
    std::sort(byPath_.begin(), byPath_.end(), [this](Folder a, Folder b) { return PathOf(a) < PathOf(b); });
}

std::string_view FolderTree::NameOf(Folder folder) const {
    const std::string_view path = PathOf(folder);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<FolderTree::Folder> FolderTree::ParentOf(Folder folder) const {
    const Folder parent = At(folder).parent;
    if (parent < 0) return std::nullopt;
    return parent;
}

std::optional<FolderTree::Folder> FolderTree::Find(std::string_view path) const {
    const auto at = std::lower_bound(byPath_.begin(), byPath_.end(), path,
                                     [this](Folder folder, std::string_view wanted) { return PathOf(folder) < wanted; });
    // lower_bound gives the first path not below the wanted one, so only an equal path is a match.
    if (at == byPath_.end() || PathOf(*at) != path) return std::nullopt;
    return *at;
}

std::span<const std::int32_t> FolderTree::FilesOf(Folder folder) const {
    return At(folder).files;
}

std::span<const std::int32_t> FolderTree::EntriesBelow(Folder folder) const {
    const FolderNode& node = At(folder);
    // A folder's files at any depth are contiguous in path order, so a subspan covers them.
    return std::span<const std::int32_t>(entries_).subspan(node.begin, node.end - node.begin);
}

std::uint64_t FolderTree::SizeBelow(Folder folder) const {
    // E.g. begin 1 and end 3 over sizesBefore_ 0, 5, 12, 15 give 15 - 5 = 10.
    return sizesBefore_[At(folder).end] - sizesBefore_[At(folder).begin];
}

std::uint64_t FolderTree::CompressedSizeBelow(Folder folder) const {
    return compressedBefore_[At(folder).end] - compressedBefore_[At(folder).begin];
}

std::optional<std::string_view> FolderTree::PathOfEntry(std::int32_t entry) const {
    if (entry < 0 || static_cast<std::size_t>(entry) >= positionOfEntry_.size()) return std::nullopt;
    const std::int32_t position = positionOfEntry_[static_cast<std::size_t>(entry)];
    if (position < 0) return std::nullopt;
    // The file at that path-order position is looked up, and the tree gives its path.
    return tree_.tree().path(tree_.tree().files()[static_cast<std::size_t>(position)]);
}

}  // namespace zuv::app
