// The folders of the listed package, for the window's folder view: the tree that unpacking would make
// (zuv/unpack/package_tree.h), indexed once so that entering a folder, counting what lies below it and
// taking all of its files are quick on any number of entries.
//
// Entries that unpacking would not write (skipped names, names that fail, an entry that a later entry of
// the same path replaces) are in no folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zuv/read/entry_table.h"
#include "zuv/unpack/package_tree.h"

namespace zuv::app {

class FolderTree {
public:
    using Folder = std::int32_t;
    static constexpr Folder Root = 0;

    // The folders of `table` as unpacking `package` would make them. Throws what MakeOutputTree throws.
    static FolderTree Of(const std::filesystem::path& package, const zuv::EntryTable& table);
    FolderTree(zuv::PackageTree tree, const zuv::EntryTable& table);

    std::int32_t FolderCount() const { return static_cast<std::int32_t>(folders_.size()); }
    // "" for the package folder, otherwise "a/b" (UTF-8, "/"-separated).
    const std::string& PathOf(Folder folder) const { return At(folder).path; }
    // The last component of the path ("" for the package folder).
    std::string_view NameOf(Folder folder) const;
    std::optional<Folder> ParentOf(Folder folder) const;
    // The folder at `path` (as PathOf gives it), or nullopt.
    std::optional<Folder> Find(std::string_view path) const;

    // Its folders, in byte order of their names.
    const std::vector<Folder>& SubfoldersOf(Folder folder) const { return At(folder).subfolders; }
    // The entries of the files right in it, in byte order of their names.
    std::span<const std::int32_t> FilesOf(Folder folder) const;
    // The entries of every file below it, at any depth, in byte order of their paths.
    std::span<const std::int32_t> EntriesBelow(Folder folder) const;
    std::uint64_t SizeBelow(Folder folder) const;
    std::uint64_t CompressedSizeBelow(Folder folder) const;

    // The path of entry `entry`'s file below the package folder, or nullopt for an entry in no folder.
    std::optional<std::string_view> PathOfEntry(std::int32_t entry) const;

private:
    struct FolderNode {
        std::string path;
        Folder parent = -1;
        std::vector<Folder> subfolders;
        std::vector<std::int32_t> files;  // entries
        // Its files at any depth are those at positions [begin, end) of path order.
        std::uint32_t begin = 0, end = 0;
    };
    const FolderNode& At(Folder folder) const { return folders_.at(static_cast<std::size_t>(folder)); }

    zuv::PackageTree tree_;
    std::vector<FolderNode> folders_;
    // Files are kept in path order: their entries, and the sums of their sizes before each of them.
    std::vector<std::int32_t> entries_;
    std::vector<std::uint64_t> sizesBefore_, compressedBefore_;
    std::vector<std::int32_t> positionOfEntry_;  // -1 for an entry in no folder
    // Folders sorted by path, for Find.
    std::vector<Folder> byPath_;
};

}  // namespace zuv::app
