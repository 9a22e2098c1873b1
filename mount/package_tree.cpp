#include "mount/package_tree.h"

#include <algorithm>

namespace zuv::mount {

std::vector<OutputTree::File>::const_iterator PackageTree::FirstFrom(std::string_view path) const {
    const auto& files = tree_.files();
    return std::lower_bound(files.begin(), files.end(), path,
                            [&](const OutputTree::File& file, std::string_view p) { return tree_.path(file) < p; });
}

std::optional<PackageTree::Node> PackageTree::Lookup(std::string_view path) const {
    if (path.empty()) return Node{};
    if (const OutputTree::File* file = tree_.Find(path)) return Node{file};
    // A folder is a path that some file's path continues with "/": all such paths sort together,
    // starting at the first one at or after "path/".
    const std::string folder = std::string(path) + '/';
    const auto first = FirstFrom(folder);
    if (first != tree_.files().end() && tree_.path(*first).starts_with(folder)) return Node{};
    return std::nullopt;
}

void PackageTree::ForEachChild(std::string_view path,
                               const std::function<void(std::string_view name, Node node)>& visit) const {
    const std::string prefix = path.empty() ? std::string() : std::string(path) + '/';
    const auto end = tree_.files().end();
    auto at = FirstFrom(prefix);
    while (at != end) {
        const std::string_view full = tree_.path(*at);
        if (!full.starts_with(prefix)) break;
        const std::string_view rest = full.substr(prefix.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            visit(rest, Node{&*at});
            ++at;
            continue;
        }
        const std::string_view name = rest.substr(0, slash);
        visit(name, Node{});
        // Past every path below this folder: they all sort before "prefix/name0" ('0' follows '/').
        at = FirstFrom(prefix + std::string(name) + '0');
    }
}

}  // namespace zuv::mount
