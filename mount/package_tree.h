// The folders and files that a mounted package shows: the tree that unpacking would make
// (zuv/unpack/output_tree.h), looked up by path as the file system asks for it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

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

    // Calls `visit(name, node)` for each child of the folder at `path`, in byte order.
    template <typename Visit>
    void ForEachChild(std::string_view path, Visit&& visit) const;

    const OutputTree& tree() const noexcept { return tree_; }

private:
    using Iterator = std::vector<OutputTree::File>::const_iterator;
    // The first file from `from` on whose path does not sort before `folder` + `mark`: with '/', the
    // first below the folder; with '0', which follows '/', the first past everything below it.
    Iterator FirstFrom(Iterator from, std::string_view folder, char mark) const;

    OutputTree tree_;
};

template <typename Visit>
void PackageTree::ForEachChild(std::string_view path, Visit&& visit) const {
    const auto end = tree_.files().end();
    const std::size_t skip = path.empty() ? 0 : path.size() + 1;  // "path/"
    auto at = path.empty() ? tree_.files().begin() : FirstFrom(tree_.files().begin(), path, '/');
    while (at != end) {
        const std::string_view full = tree_.path(*at);
        if (!path.empty() && !(full.size() > path.size() && full.starts_with(path) && full[path.size()] == '/')) break;
        const std::string_view rest = full.substr(skip);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            visit(rest, Node{&*at});
            ++at;
            continue;
        }
        visit(rest.substr(0, slash), Node{});
        // Past every path below that child folder.
        at = FirstFrom(at, full.substr(0, skip + slash), '0');
    }
}

}  // namespace zuv::mount
