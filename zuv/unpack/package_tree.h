// The folders and files of the tree that unpacking would make (zuv/unpack/output_tree.h), looked up by
// path as a mounted package's file system and the window's folder view ask for them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <optional>
#include <string_view>
#include <vector>

#include "zuv/unpack/output_tree.h"

namespace zuv {

class PackageTree {
public:
    explicit PackageTree(OutputTree tree);

    struct Node {
        // The file at the path, or null for a folder.
        const OutputTree::File* file = nullptr;
    };

    // What stands at `path` ("" for the package folder itself, otherwise "a/b" without a leading or
    // trailing "/"), or nullopt.
    std::optional<Node> Lookup(std::string_view path) const;

    // A place among the children of a folder, to list them from: FirstChild, or the `next` that
    // ForEachChild gave with a child.
    using Position = std::size_t;
    Position FirstChild(std::string_view path) const;

    // Calls `visit(name, node, next)` for each child of the folder at `path`, in byte order, from the
    // one at `from` on, for as long as it returns true; `next` is the place of the child after. A place
    // that is not below the folder lists nothing.
    template <typename Visit>
    void ForEachChild(std::string_view path, Position from, Visit&& visit) const;

    // Every folder and file has a number for as long as the tree lives, as the kernel names them: the
    // package folder 1, the other folders from 2 in byte order of their paths, then the files in the
    // tree's order.
    using Inode = std::uint64_t;
    static constexpr Inode RootInode = 1;
    // The number of what Lookup(path) found as `node`.
    Inode InodeOf(std::string_view path, Node node) const;
    struct Numbered {
        std::string_view path;
        Node node;
    };
    // What stands at a number, or nullopt for a number that the tree did not give.
    std::optional<Numbered> At(Inode inode) const;

    const OutputTree& tree() const noexcept { return tree_; }

private:
    using Iterator = OutputTree::Files::const_iterator;
    // The first file from `from` on whose path does not sort before `folder` + `mark`: with '/', the
    // first below the folder; with '0', which follows '/', the first past everything below it.
    Iterator FirstFrom(Iterator from, std::string_view folder, char mark) const;

    Inode FirstFileInode() const noexcept { return 2 + folders_.size(); }
    std::string_view FolderPath(std::size_t index) const noexcept;

    OutputTree tree_;
    // Where each folder's path (other than the package folder's) lies in the tree's paths, sorted.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> folders_;
};

template <typename Visit>
void PackageTree::ForEachChild(std::string_view path, Position from, Visit&& visit) const {
    const auto& files = tree_.files();
    const std::size_t skip = path.empty() ? 0 : path.size() + 1;  // "path/"
    auto at = files.begin() + static_cast<std::ptrdiff_t>(std::min(from, files.size()));
    while (at != files.end()) {
        const std::string_view full = tree_.path(*at);
        if (!path.empty() && !(full.size() > path.size() && full.starts_with(path) && full[path.size()] == '/')) break;
        const std::string_view rest = full.substr(skip);
        const std::size_t slash = rest.find('/');
        // Past this child: the next file, or past every path below this child folder.
        const auto next = slash == std::string_view::npos ? at + 1 : FirstFrom(at, full.substr(0, skip + slash), '0');
        const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(0, slash);
        const Node node{slash == std::string_view::npos ? &*at : nullptr};
        if (!visit(name, node, static_cast<Position>(next - files.begin()))) return;
        at = next;
    }
}

}  // namespace zuv
