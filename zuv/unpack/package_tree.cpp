#include "zuv/unpack/package_tree.h"

#include <algorithm>
#include <unordered_set>

namespace zuv {

namespace {

// Whether `path` sorts before `folder` + `mark`, byte by byte, without making that string.
bool SortsBefore(std::string_view path, std::string_view folder, char mark) {
    const std::string_view head = path.substr(0, folder.size());
    if (head != folder) return head < folder;
    if (path.size() == folder.size()) return true;
    return static_cast<unsigned char>(path[folder.size()]) < static_cast<unsigned char>(mark);
}

}  // namespace

PackageTree::PackageTree(OutputTree tree) : tree_(std::move(tree)) {
    // A file's folders are the heads of its path before each "/"; the files come sorted, so a folder
    // met before is most often the last one's.
    std::unordered_set<std::string_view> seen;
    for (const OutputTree::File& file : tree_.files()) {
        const std::string_view path = tree_.path(file);
        for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
            if (seen.insert(path.substr(0, slash)).second) {
                folders_.emplace_back(file.pathStart, static_cast<std::uint32_t>(slash));
            }
        }
    }
    std::sort(folders_.begin(), folders_.end(), [this](const auto& a, const auto& b) {
        return tree_.path(OutputTree::File{0, a.first, a.second}) < tree_.path(OutputTree::File{0, b.first, b.second});
    });
}

std::string_view PackageTree::FolderPath(std::size_t index) const noexcept {
    return tree_.path(OutputTree::File{0, folders_[index].first, folders_[index].second});
}

PackageTree::Inode PackageTree::InodeOf(std::string_view path, Node node) const {
    if (node.file != nullptr) return FirstFileInode() + static_cast<Inode>(node.file - tree_.files().data());
    if (path.empty()) return RootInode;
    const auto at = std::partition_point(folders_.begin(), folders_.end(), [&](const auto& folder) {
        return tree_.path(OutputTree::File{0, folder.first, folder.second}) < path;
    });
    return 2 + static_cast<Inode>(at - folders_.begin());
}

std::optional<PackageTree::Numbered> PackageTree::At(Inode inode) const {
    if (inode == RootInode) return Numbered{"", Node{}};
    if (inode >= 2 && inode < FirstFileInode()) return Numbered{FolderPath(inode - 2), Node{}};
    if (inode >= FirstFileInode() && inode - FirstFileInode() < tree_.files().size()) {
        const OutputTree::File& file = tree_.files()[inode - FirstFileInode()];
        return Numbered{tree_.path(file), Node{&file}};
    }
    return std::nullopt;
}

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

}  // namespace zuv
