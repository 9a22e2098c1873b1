// The folders and files that a mounted package shows: the tree that unpacking would make
// (zuv/unpack/output_tree.h), looked up by path as the file system asks for it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "zuv/unpack/output_tree.h"

namespace zuv::mount {

class PackageTree {
public:
    explicit PackageTree(OutputTree tree) : tree_(std::move(tree)) {}

    struct Node {
        // The file at the path, or null for a folder.
        const OutputTree::File* file = nullptr;
    };

    // What stands at `path` ("" for the package folder itself, otherwise "a/b" without a leading or
    // trailing "/"), or nullopt.
    std::optional<Node> Lookup(std::string_view path) const;

    // Calls `visit` with the name and node of each child of the folder at `path`, in byte order.
    void ForEachChild(std::string_view path, const std::function<void(std::string_view name, Node node)>& visit) const;

    const OutputTree& tree() const noexcept { return tree_; }

private:
    // The first file whose path is not below `path` in byte order.
    std::vector<OutputTree::File>::const_iterator FirstFrom(std::string_view path) const;

    OutputTree tree_;
};

}  // namespace zuv::mount
