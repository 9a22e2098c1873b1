#include "mount/package_tree.h"

#include <algorithm>

namespace zuv::mount {

namespace {

// Whether `path` sorts before `folder` + `mark`, byte by byte, without making that string.
bool SortsBefore(std::string_view path, std::string_view folder, char mark) {
    const std::string_view head = path.substr(0, folder.size());
    if (head != folder) return head < folder;
    if (path.size() == folder.size()) return true;
    return static_cast<unsigned char>(path[folder.size()]) < static_cast<unsigned char>(mark);
}

}  // namespace

PackageTree::Iterator PackageTree::FirstFrom(Iterator from, std::string_view folder, char mark) const {
    return std::partition_point(from, tree_.files().end(), [&](const OutputTree::File& file) {
        return SortsBefore(tree_.path(file), folder, mark);
    });
}

PackageTree::Position PackageTree::FirstChild(std::string_view path) const {
    if (path.empty()) return 0;
    return static_cast<Position>(FirstFrom(tree_.files().begin(), path, '/') - tree_.files().begin());
}

std::optional<PackageTree::Node> PackageTree::Lookup(std::string_view path) const {
    if (path.empty()) return Node{};
    if (const OutputTree::File* file = tree_.Find(path)) return Node{file};
    // A folder is a path that some file's path continues with "/": all such paths sort together,
    // starting at the first one at or after "path/".
    const auto first = FirstFrom(tree_.files().begin(), path, '/');
    if (first == tree_.files().end()) return std::nullopt;
    const std::string_view found = tree_.path(*first);
    if (found.size() > path.size() && found.starts_with(path) && found[path.size()] == '/') return Node{};
    return std::nullopt;
}

}  // namespace zuv::mount
