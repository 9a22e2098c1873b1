// zuv diff: the trees that `zuv extract` would make of two packages, compared path by path, from the
// directories alone where they tell, and from the stored data where they do not.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <iostream>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/diff_content.h"
#include "cli/display_text.h"
#include "cli/messages.h"
#include "cli/open_package.h"
#include "cli/platform.h"
#include "cli/work_in_order.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/io/ansi_text.h"
#include "zuv/read/directory_walk.h"
#include "zuv/unpack/output_tree.h"

namespace zuv::cli {

namespace {

constexpr int ExitTrouble = 2;

struct Package {
    std::string argument;
    PackageTable table;
    OutputTree tree;
    InputFile data;  // read for the stored files' data

    static Package Open(const std::string& argument) {
        const std::filesystem::path path = ArgumentPath(argument);
        std::optional<PackageTable> table = ReadPackageTable(path);
        if (!table) throw NotAPackage(argument);
        OutputTree tree = MakeOutputTree(path, table->Entries);
        return Package{argument, std::move(*table), std::move(tree), InputFile::OpenForStream(path)};
    }

    EntryRow Row(const OutputTree::File& file) const { return table.Entries[file.entry]; }
    PackageEntry Entry(const OutputTree::File& file) const { return Row(file).ToEntry(); }
    // What the tree holds at the path: an entry without data is an empty file, whatever its Size.
    std::uint64_t SizeOf(const OutputTree::File& file) const {
        const EntryRow row = table.Entries[file.entry];
        return row.HasData() ? row.Size : 0;
    }
    std::uint16_t VersionOf(const OutputTree::File& file) const { return table.Entries[file.entry].Version; }
    // A path for messages: the package as given, then the path inside it, as diff names files.
    std::string Shown(std::string_view path) const { return EscapeControls(argument) + '/' + EscapeControls(path); }
};

enum class Side { Old, New, Both };

struct Compared {
    Side side = Side::Both;
    const OutputTree::File* oldFile = nullptr;
    const OutputTree::File* newFile = nullptr;
    bool sizeDiffers = false;
    bool versionDiffers = false;
    bool compareContent = false;
    ContentComparison content;
};

// A name skipped in either package, listed once, sorted by its text.
using SkippedNames = std::set<std::pair<std::string, std::string>>;  // decoded name, reason

class Report {
public:
    Report(const DiffOptions& options, const Package& oldPackage, const Package& newPackage)
        : options_(options), old_(oldPackage), new_(newPackage) {}

    void Skipped(const SkippedNames& names) {
        skipped_ = &names;
        nextSkipped_ = names.begin();
    }

    void Take(const Compared& item) {
        const std::string_view path = PathOf(item);
        ListSkippedBefore(path);
        if (item.content.oldFailure) Fail(old_.Shown(path), *item.content.oldFailure);
        if (item.content.newFailure) Fail(new_.Shown(path), *item.content.newFailure);
        if (item.side == Side::New) return Added(path);
        if (item.side == Side::Old) return Removed(path);
        const bool contentDiffers = item.compareContent && !item.content.same && !item.content.oldFailure &&
                                    !item.content.newFailure;
        if (!item.sizeDiffers && !item.versionDiffers && !contentDiffers) {
            if (item.compareContent && !item.content.same) return;  // a failure: neither the same nor known to differ
            ++same_;
            return;
        }
        Changed(item, path, contentDiffers);
    }

    void Finish() {
        ListSkippedBefore({});
        if (options_.json && !options_.quiet) {
            json_["skipped"] = nlohmann::ordered_json::array();
            for (const auto& [name, reason] : *skipped_) {
                json_["skipped"].push_back({{"path", name}, {"reason", reason}});
            }
            json_["same"] = same_;
            nlohmann::ordered_json object;
            object["old"] = old_.argument;
            object["new"] = new_.argument;
            for (const char* key : {"added", "removed", "changed", "skipped", "same"}) {
                object[key] = json_.contains(key) ? json_[key] : nlohmann::ordered_json::array();
            }
            std::cout << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        }
        text_.Flush();
    }

    void Fail(const std::string& shown, const Error& failure) {
        text_.Flush();
        std::cout.flush();
        PrintError(shown + ": " + EscapeControls(failure.what()));
        trouble_ = true;
    }

    bool differs() const { return differs_; }
    bool trouble() const { return trouble_; }

private:
    std::string_view PathOf(const Compared& item) const {
        return item.side == Side::New ? new_.tree.path(*item.newFile) : old_.tree.path(*item.oldFile);
    }

    void ListSkippedBefore(std::optional<std::string_view> path) {
        for (; skipped_ && nextSkipped_ != skipped_->end() && (!path || nextSkipped_->first < *path); ++nextSkipped_) {
            if (!options_.json) Line("! " + EscapeControls(nextSkipped_->first) + ": skipped (" + nextSkipped_->second + ")");
        }
    }

    void Added(std::string_view path) {
        differs_ = true;
        if (options_.json) return json_["added"].push_back(std::string(path));
        Line("+ " + EscapeControls(path));
    }

    void Removed(std::string_view path) {
        differs_ = true;
        if (options_.json) return json_["removed"].push_back(std::string(path));
        Line("- " + EscapeControls(path));
    }

    void Changed(const Compared& item, std::string_view path, bool contentDiffers) {
        differs_ = true;
        const std::uint64_t oldSize = old_.SizeOf(*item.oldFile);
        const std::uint64_t newSize = new_.SizeOf(*item.newFile);
        const std::uint16_t oldVersion = old_.VersionOf(*item.oldFile);
        const std::uint16_t newVersion = new_.VersionOf(*item.newFile);
        if (options_.json) {
            nlohmann::ordered_json what = nlohmann::ordered_json::array();
            if (item.sizeDiffers) what.push_back("size");
            if (contentDiffers) what.push_back("content");
            if (item.versionDiffers) what.push_back("version");
            json_["changed"].push_back({{"path", std::string(path)},
                                        {"old", {{"size", oldSize}, {"version", oldVersion}}},
                                        {"new", {{"size", newSize}, {"version", newVersion}}},
                                        {"what", what}});
            return;
        }
        std::vector<std::string> what;
        if (item.sizeDiffers) what.push_back("size " + std::to_string(oldSize) + " -> " + std::to_string(newSize));
        if (contentDiffers) what.push_back("content");
        if (item.versionDiffers) {
            what.push_back("version " + std::to_string(oldVersion) + " -> " + std::to_string(newVersion));
        }
        std::string line = "M " + EscapeControls(path) + " (";
        for (std::size_t i = 0; i < what.size(); ++i) line += (i > 0 ? ", " : "") + what[i];
        Line(line + ")");
    }

    void Line(const std::string& line) {
        if (options_.quiet) return;
        text_.text += line;
        text_.text += '\n';
        if (text_.text.size() >= 1 << 16) text_.Flush();
    }

    struct Text {
        std::string text;
        void Flush() {
            std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    };

    const DiffOptions& options_;
    const Package& old_;
    const Package& new_;
    const SkippedNames* skipped_ = nullptr;
    SkippedNames::const_iterator nextSkipped_;
    nlohmann::ordered_json json_ = nlohmann::ordered_json::object();
    Text text_;
    std::size_t same_ = 0;
    bool differs_ = false;
    bool trouble_ = false;
};

// The two trees side by side, in the order of their paths: each path once, with its file in either
// tree or in both. Over the whole trees, or over the paths from the file `from` of the first tree up
// to the file `to`.
class SideBySide {
public:
    using Iterator = OutputTree::Files::const_iterator;

    SideBySide(const OutputTree& a, const OutputTree& b)
        : a_(a), b_(b), i_(a.files().begin()), iEnd_(a.files().end()), j_(b.files().begin()), jEnd_(b.files().end()) {}
    SideBySide(const OutputTree& a, const OutputTree& b, Iterator from, Iterator to)
        : a_(a),
          b_(b),
          i_(from),
          iEnd_(to),
          j_(from == a.files().begin() ? b.files().begin() : NotBefore(from)),
          jEnd_(to == a.files().end() ? b.files().end() : NotBefore(to)) {}

    bool Done() const { return i_ == iEnd_ && j_ == jEnd_; }

    std::pair<const OutputTree::File*, const OutputTree::File*> Next() {
        if (j_ == jEnd_ || (i_ != iEnd_ && a_.path(*i_) < b_.path(*j_))) return {&*i_++, nullptr};
        if (i_ == iEnd_ || b_.path(*j_) < a_.path(*i_)) return {nullptr, &*j_++};
        return {&*i_++, &*j_++};
    }

private:
    // The first file of the second tree whose path does not come before that of `at` in the first.
    Iterator NotBefore(Iterator at) const {
        return std::lower_bound(b_.files().begin(), b_.files().end(), a_.path(*at),
                                [&](const OutputTree::File& file, std::string_view path) { return b_.path(file) < path; });
    }

    const OutputTree& a_;
    const OutputTree& b_;
    Iterator i_;
    Iterator iEnd_;
    Iterator j_;
    Iterator jEnd_;
};

// Whether two files at one path need their contents compared: of one size, and not empty.
bool SameSizeWithData(const Package& oldPackage, const OutputTree::File& oldFile, const Package& newPackage,
                      const OutputTree::File& newFile) {
    const std::uint64_t size = oldPackage.SizeOf(oldFile);
    return size > 0 && size == newPackage.SizeOf(newFile);
}

struct StoredAlike {
    // For each file of OLD's tree: whether NEW has one at its path of the same size and with the same
    // stored bytes, so that the two are the same without inflating.
    std::vector<std::uint8_t> files;  // bytes, not bits: each thread writes its own stretch
    std::size_t paths = 0;  // in either tree or in both
};

// Most files of two versions of a package are stored alike: told on up to `threads` threads at once,
// each over its own stretch of the paths, in their order, through its own window over each package.
StoredAlike TellStoredAlike(const Package& oldPackage, const Package& newPackage, unsigned threads) {
    const OutputTree::Files& files = oldPackage.tree.files();
    std::vector<std::uint8_t> alike(files.size(), 0);
    auto tell = [&](StoredBytesComparer& storedBytes, std::size_t stretch, std::size_t stretches, std::size_t& paths) {
        const auto from = files.begin() + static_cast<std::ptrdiff_t>(files.size() * stretch / stretches);
        const auto to = files.begin() + static_cast<std::ptrdiff_t>(files.size() * (stretch + 1) / stretches);
        for (SideBySide pairs(oldPackage.tree, newPackage.tree, from, to); !pairs.Done(); ++paths) {
            const auto [oldFile, newFile] = pairs.Next();
            if (!oldFile || !newFile || !SameSizeWithData(oldPackage, *oldFile, newPackage, *newFile)) continue;
            alike[static_cast<std::size_t>(oldFile - files.data())] =
                storedBytes.Equal(oldPackage.Row(*oldFile), newPackage.Row(*newFile));
        }
    };
    // A stretch is worth a thread of its own from some thousands of files on.
    const std::size_t stretches = std::clamp<std::size_t>(files.size() / 4096, 1, threads);
    std::vector<StoredBytesComparer> comparers;
    for (std::size_t stretch = 0; stretch < stretches; ++stretch) comparers.emplace_back(oldPackage.data, newPackage.data);
    std::vector<std::size_t> paths(stretches, 0);
    {
        std::vector<std::jthread> helpers;
        for (std::size_t stretch = 1; stretch < stretches; ++stretch) {
            helpers.emplace_back(tell, std::ref(comparers[stretch]), stretch, stretches, std::ref(paths[stretch]));
        }
        tell(comparers[0], 0, stretches, paths[0]);
    }
    return StoredAlike{std::move(alike), std::accumulate(paths.begin(), paths.end(), std::size_t{0})};
}

int RunDiffOrThrow(const DiffOptions& options) {
    const unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // With threads to spare, the two directories are read and their trees made at once; a failure of
    // OLD is told before one of NEW either way.
    std::future<Package> openingOld = std::async(threads > 1 ? std::launch::async : std::launch::deferred,
                                                 [&] { return Package::Open(options.oldPackage); });
    std::optional<Package> openedNew;
    std::exception_ptr newFailure;
    try {
        openedNew.emplace(Package::Open(options.newPackage));
    } catch (...) {
        newFailure = std::current_exception();
    }
    const Package oldPackage = openingOld.get();
    if (newFailure) std::rethrow_exception(newFailure);
    const Package& newPackage = *openedNew;
    Report report(options, oldPackage, newPackage);

    // Entries that extraction fails on before their data is read are in neither tree.
    for (const Package* package : {&oldPackage, &newPackage}) {
        for (const OutputTree::Failed& failed : package->tree.failed()) {
            report.Fail(package->Shown(AnsiToUtf8(package->table.Entries[failed.entry].Name)), failed.failure);
        }
    }
    SkippedNames skipped;
    for (const Package* package : {&oldPackage, &newPackage}) {
        for (const OutputTree::Skipped& skip : package->tree.skipped()) {
            skipped.emplace(AnsiToUtf8(package->table.Entries[skip.entry].Name), SkipReasonText(skip.reason));
        }
    }
    report.Skipped(skipped);

    const StoredAlike storedAlike = TellStoredAlike(oldPackage, newPackage, threads);
    const OutputTree::File* const oldFiles = oldPackage.tree.files().data();
    SideBySide pairs(oldPackage.tree, newPackage.tree);
    WorkInOrder<Compared>(
        storedAlike.paths, threads,
        [&](std::size_t, Compared& item) {
            std::tie(item.oldFile, item.newFile) = pairs.Next();
            item.side = !item.oldFile ? Side::New : !item.newFile ? Side::Old : Side::Both;
            if (item.side != Side::Both) return false;
            item.sizeDiffers = oldPackage.SizeOf(*item.oldFile) != newPackage.SizeOf(*item.newFile);
            item.versionDiffers = oldPackage.VersionOf(*item.oldFile) != newPackage.VersionOf(*item.newFile);
            // Files of different sizes differ whatever they hold; two empty files are the same.
            item.compareContent = SameSizeWithData(oldPackage, *item.oldFile, newPackage, *item.newFile);
            // Only files stored otherwise are inflated.
            if (item.compareContent && storedAlike.files[static_cast<std::size_t>(item.oldFile - oldFiles)]) {
                item.compareContent = false;
                item.content.same = true;
            }
            return item.compareContent;
        },
        [&](Compared& item) {
            item.content = CompareInflated(oldPackage.data, oldPackage.Entry(*item.oldFile), newPackage.data,
                                           newPackage.Entry(*item.newFile));
        },
        [&](Compared& item) { report.Take(item); });
    report.Finish();
    if (report.trouble()) return ExitTrouble;
    return report.differs() ? ExitFailure : ExitSuccess;
}

}  // namespace

int RunDiff(const DiffOptions& options) {
    try {
        return RunDiffOrThrow(options);
    } catch (const std::exception& failure) {
        std::cout.flush();
        PrintFailure(failure);
        return ExitTrouble;
    }
}

}  // namespace zuv::cli
