#include "zuv/unpack/output_tree.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "zuv/unpack/output_paths.h"
#include "zuv/unpack/unpack.h"
#ifdef _WIN32
#include "zuv/io/native_file_internal.h"
#endif

namespace zuv {

namespace fs = std::filesystem;

namespace {

// Hears the engine decide each entry, and keeps the output path of each file it would write.
class TreeRecorder final : public UnpackObserver {
public:
    using Written = OutputTree::File;

    OutputTree::Files written;  // in table order, equal paths included
    BulkString<char> paths;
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

    void EntryWrittenAt(std::int32_t index, const PackageEntry&, NativeView file) override {
        const std::size_t start = paths.size();
        AppendRelative(file);
        if (paths.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("output tree");
        written.push_back({static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(start),
                           static_cast<std::uint32_t>(paths.size() - start)});
    }

private:
    // The file's path below the package folder, which every path the engine writes starts with.
    void AppendRelative(NativeView file) {
        const NativeView relative = file.substr(std::min(prefixLength_, file.size()));
#ifdef _WIN32
        const std::u8string utf8 = fs::path(relative).generic_u8string();
        paths.append(utf8.begin(), utf8.end());
#else
        paths.append(relative);
#endif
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
    // A path below the package folder is about as long as its stored name, so that the paths are
    // written once, never copied as they grow.
    recorder.paths.reserve(entries.nameBytes() + entries.size());
    UnpackOptions options;
    options.mode = UnpackMode::Paths;
    options.continueAfterFailure = true;
    Unpack(package, entries, static_cast<std::int32_t>(std::min<std::size_t>(
                                 entries.size(), std::numeric_limits<std::int32_t>::max())),
           destination, &recorder, options);

    const std::string_view paths = recorder.paths;
    auto pathOf = [&](const TreeRecorder::Written& file) { return paths.substr(file.pathStart, file.pathLength); };
    OutputTree::Files& written = recorder.written;
#ifdef _WIN32
    // Windows file systems ignore case: "A" and "a" are one file, named as the first of them made and
    // holding the last.
    std::vector<fs::path::string_type> keys;
    keys.reserve(written.size());
    for (const auto& file : written) {
        const std::string_view path = pathOf(file);
        keys.push_back(native::PathKey(fs::path(std::u8string(path.begin(), path.end()))));
    }
    std::vector<std::uint32_t> order(written.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    OutputTree tree;
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::size_t last = i;
        while (last + 1 < order.size() && keys[order[last + 1]] == keys[order[i]]) ++last;
        const std::string_view path = pathOf(written[order[i]]);
        tree.files_.push_back({written[order[last]].entry, static_cast<std::uint32_t>(tree.paths_.size()),
                               static_cast<std::uint32_t>(path.size())});
        tree.paths_.append(path);
        i = last;
    }
    std::sort(tree.files_.begin(), tree.files_.end(),
              [&](const OutputTree::File& a, const OutputTree::File& b) { return tree.path(a) < tree.path(b); });
#else
    // Most packages are written in the order of their paths, each path once: then the tree keeps the
    // recorded paths where they are.
    auto byPath = [&](const auto& a, const auto& b) { return pathOf(a) < pathOf(b); };
    const bool eachOnceInOrder = std::adjacent_find(written.begin(), written.end(), [&](const auto& a, const auto& b) {
                                     return !byPath(a, b);
                                 }) == written.end();
    OutputTree tree;
    if (eachOnceInOrder) {
        tree.files_ = std::move(written);
        tree.paths_ = std::move(recorder.paths);
    } else {
        // Sorted by path, and within one path by table order, so that the last of equal paths wins.
        std::stable_sort(written.begin(), written.end(), byPath);
        tree.files_.reserve(written.size());
        tree.paths_.reserve(recorder.paths.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (i + 1 < written.size() && pathOf(written[i + 1]) == pathOf(written[i])) continue;
            const std::string_view path = pathOf(written[i]);
            tree.files_.push_back({written[i].entry, static_cast<std::uint32_t>(tree.paths_.size()),
                                   static_cast<std::uint32_t>(path.size())});
            tree.paths_.append(path);
        }
    }
#endif
    tree.skipped_ = std::move(recorder.skipped);
    tree.failed_ = std::move(recorder.failed);
    return tree;
}

}  // namespace zuv
