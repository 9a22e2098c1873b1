#include "zuv/unpack/output_tree.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "zuv/unpack/unpack.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

// Hears the engine decide each entry, and keeps the output path of each file it would write.
class TreeRecorder final : public UnpackObserver {
public:
    struct Written {
        std::uint32_t entry;
        std::uint32_t pathStart;
        std::uint32_t pathLength;
    };

    std::vector<Written> written;  // in table order, equal paths included
    std::string paths;
    std::vector<OutputTree::Skipped> skipped;
    std::vector<OutputTree::Failed> failed;

    void PackageFolderReady(const fs::path& packageFolder) override {
        prefixLength_ = packageFolder.native().size();
        if (prefixLength_ > 0 && packageFolder.native().back() != fs::path::preferred_separator) ++prefixLength_;
    }

    void EntrySkipped(std::int32_t index, const PackageEntry&, SkipReason reason) override {
        skipped.push_back({static_cast<std::uint32_t>(index), reason});
    }

    void EntryFailed(std::int32_t index, const PackageEntry&, const Error& failure) override {
        failed.push_back({static_cast<std::uint32_t>(index), failure});
    }

    void EntryWritten(std::int32_t index, const PackageEntry&, const fs::path& file) override {
        const std::size_t start = paths.size();
        AppendRelative(file);
        if (paths.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("output tree");
        written.push_back({static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(start),
                           static_cast<std::uint32_t>(paths.size() - start)});
    }

private:
    // The file's path below the package folder, which every path the engine writes starts with.
    void AppendRelative(const fs::path& file) {
        const fs::path::string_type& text = file.native();
        const std::size_t from = std::min(prefixLength_, text.size());
        if constexpr (std::is_same_v<fs::path::value_type, char> && fs::path::preferred_separator == '/') {
            paths.append(text, from);
        } else {
            const std::u8string utf8 = fs::path(text.substr(from)).generic_u8string();
            paths.append(utf8.begin(), utf8.end());
        }
    }

    std::size_t prefixLength_ = 0;
};

}  // namespace

const OutputTree::File* OutputTree::Find(std::string_view wanted) const noexcept {
    auto at = std::lower_bound(files_.begin(), files_.end(), wanted,
                               [this](const File& file, std::string_view text) { return path(file) < text; });
    return at != files_.end() && path(*at) == wanted ? &*at : nullptr;
}

OutputTree MakeOutputTree(const fs::path& package, const EntryTable& entries, const fs::path& destination) {
    TreeRecorder recorder;
    recorder.written.reserve(entries.size());
    UnpackOptions options;
    options.mode = UnpackMode::Paths;
    options.continueAfterFailure = true;
    Unpack(package, entries, static_cast<std::int32_t>(std::min<std::size_t>(
                                 entries.size(), std::numeric_limits<std::int32_t>::max())),
           destination, &recorder, options);

    const std::string_view paths = recorder.paths;
    auto pathOf = [&](const TreeRecorder::Written& file) { return paths.substr(file.pathStart, file.pathLength); };
    // Sorted by path, and within one path by table order, so that the last of equal paths wins.
    std::vector<TreeRecorder::Written>& written = recorder.written;
    std::stable_sort(written.begin(), written.end(),
                     [&](const auto& a, const auto& b) { return pathOf(a) < pathOf(b); });

    OutputTree tree;
    tree.files_.reserve(written.size());
    tree.paths_.reserve(recorder.paths.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (i + 1 < written.size() && pathOf(written[i + 1]) == pathOf(written[i])) continue;
        const std::string_view path = pathOf(written[i]);
        tree.files_.push_back({written[i].entry, static_cast<std::uint32_t>(tree.paths_.size()),
                               static_cast<std::uint32_t>(path.size())});
        tree.paths_.append(path);
    }
    tree.skipped_ = std::move(recorder.skipped);
    tree.failed_ = std::move(recorder.failed);
    return tree;
}

}  // namespace zuv
