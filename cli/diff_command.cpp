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

    // The length of "FOLDER/" in front of every path, where the paths are compared below one top folder.
    std::size_t strippedLength = 0;

    EntryRow Row(const OutputTree::File& file) const { return table.Entries[file.entry]; }
    // The path as it is compared and listed: below the top folder, where that is stripped.
    std::string_view Path(const OutputTree::File& file) const { return tree.path(file).substr(strippedLength); }
    // The top folder's name, with its "/", where it is stripped.
    std::string_view StrippedFolder() const {
        return tree.files().empty() ? std::string_view() : tree.path(tree.files().front()).substr(0, strippedLength);
    }
    // The first folder of every path, with its "/", where the package holds one folder and nothing
    // beside it; empty otherwise. Paths are sorted byte by byte, so that what lies between the first
    // and the last begins as both do.
    std::string_view OnlyTopFolder() const {
        if (tree.files().empty()) return {};
        const std::string_view first = tree.path(tree.files().front());
        const std::size_t slash = first.find('/');
        if (slash == std::string_view::npos) return {};
        const std::string_view folder = first.substr(0, slash + 1);
        return tree.path(tree.files().back()).starts_with(folder) ? folder : std::string_view();
    }
    PackageEntry Entry(const OutputTree::File& file) const { return Row(file).ToEntry(); }
    // What the tree holds at the path: an entry without data is an empty file, whatever its Size.
    std::uint64_t SizeOf(const OutputTree::File& file) const {
        const EntryRow row = table.Entries[file.entry];
        return row.HasData() ? row.Size : 0;
    }
    std::uint16_t VersionOf(const OutputTree::File& file) const { return table.Entries[file.entry].Version; }
    // A path for messages: the package as given, then the whole path inside it, as diff names files.
    std::string Shown(std::string_view path) const { return EscapeControls(argument) + '/' + EscapeControls(path); }
    std::string Shown(const OutputTree::File& file) const { return Shown(tree.path(file)); }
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

// What diff prints: a line per difference as it is found, or, for --json, one object at the end. The
// object's differences are kept as the files they name, a few bytes each, and written out one by one:
// its memory grows with the differences, never with the paths that are the same.
class Report {
public:
    Report(const DiffOptions& options, const Package& oldPackage, const Package& newPackage)
        : options_(options), old_(oldPackage), new_(newPackage) {}

    void Skipped(const SkippedNames& names) {
        skipped_ = &names;
        nextSkipped_ = names.begin();
    }

    // Where both packages are compared below their top folders, the first line says so.
    void ComparedBelowTopFolders() {
        if (options_.json) return;
        Line("= comparing " + EscapeControls(old_.StrippedFolder()) + " with " + EscapeControls(new_.StrippedFolder()) +
             ": each package holds only that folder");
    }

    void Take(const Compared& item) {
        const std::string_view path = PathOf(item);
        ListSkippedBefore(path);
        if (item.content.oldFailure) Fail(old_.Shown(*item.oldFile), *item.content.oldFailure);
        if (item.content.newFailure) Fail(new_.Shown(*item.newFile), *item.content.newFailure);
        if (item.side == Side::New) return Added(*item.newFile);
        if (item.side == Side::Old) return Removed(*item.oldFile);
        const bool contentDiffers = item.compareContent && !item.content.same && !item.content.oldFailure &&
                                    !item.content.newFailure;
        if (!item.sizeDiffers && !item.versionDiffers && !contentDiffers) {
            if (item.compareContent && !item.content.same) return;  // a failure: neither the same nor known to differ
            ++same_;
            return;
        }
        Changed(Change{item.oldFile, item.newFile, item.sizeDiffers, contentDiffers, item.versionDiffers});
    }

    void Finish() {
        ListSkippedBefore({});
        if (options_.json && !options_.quiet) WriteJson();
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
    struct Change {
        const OutputTree::File* oldFile;
        const OutputTree::File* newFile;
        bool size;
        bool content;
        bool version;
    };

    std::string_view PathOf(const Compared& item) const {
        return item.side == Side::New ? new_.Path(*item.newFile) : old_.Path(*item.oldFile);
    }

    void ListSkippedBefore(std::optional<std::string_view> path) {
        for (; skipped_ && nextSkipped_ != skipped_->end() && (!path || nextSkipped_->first < *path); ++nextSkipped_) {
            if (!options_.json) Line("! " + EscapeControls(nextSkipped_->first) + ": skipped (" + nextSkipped_->second + ")");
        }
    }

    void Added(const OutputTree::File& file) {
        differs_ = true;
        if (options_.quiet) return;
        if (options_.json) return added_.push_back(&file);
        Line("+ " + EscapeControls(new_.Path(file)));
    }

    void Removed(const OutputTree::File& file) {
        differs_ = true;
        if (options_.quiet) return;
        if (options_.json) return removed_.push_back(&file);
        Line("- " + EscapeControls(old_.Path(file)));
    }

    void Changed(const Change& change) {
        differs_ = true;
        if (options_.quiet) return;
        if (options_.json) return changed_.push_back(change);
        const std::uint64_t oldSize = old_.SizeOf(*change.oldFile);
        const std::uint64_t newSize = new_.SizeOf(*change.newFile);
        std::vector<std::string> what;
        if (change.size) what.push_back("size " + std::to_string(oldSize) + " -> " + std::to_string(newSize));
        if (change.content) what.push_back("content");
        if (change.version) {
            what.push_back("version " + std::to_string(old_.VersionOf(*change.oldFile)) + " -> " +
                           std::to_string(new_.VersionOf(*change.newFile)));
        }
        std::string line = "M " + EscapeControls(new_.Path(*change.newFile)) + " (";
        for (std::size_t i = 0; i < what.size(); ++i) line += (i > 0 ? ", " : "") + what[i];
        Line(line + ")");
    }

    nlohmann::ordered_json ChangeJson(const Change& change) const {
        nlohmann::ordered_json what = nlohmann::ordered_json::array();
        if (change.size) what.push_back("size");
        if (change.content) what.push_back("content");
        if (change.version) what.push_back("version");
        return {{"path", std::string(new_.Path(*change.newFile))},
                {"old", {{"size", old_.SizeOf(*change.oldFile)}, {"version", old_.VersionOf(*change.oldFile)}}},
                {"new", {{"size", new_.SizeOf(*change.newFile)}, {"version", new_.VersionOf(*change.newFile)}}},
                {"what", what}};
    }

    // The object, key by key and element by element, each written as nlohmann writes it.
    void WriteJson() {
        auto text = [](const nlohmann::ordered_json& value) {
            return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        auto key = [&](const char* name) { Write(std::string(",\"") + name + "\":"); };
        auto list = [&](const char* name, const auto& elements, const auto& element) {
            key(name);
            Write("[");
            bool first = true;
            for (const auto& each : elements) {
                Write((first ? "" : ",") + text(element(each)));
                first = false;
            }
            Write("]");
        };
        Write("{\"old\":" + text(old_.argument) + ",\"new\":" + text(new_.argument));
        if (old_.strippedLength > 0) {
            key("compared_below");
            Write(text({{"old", std::string(old_.StrippedFolder())}, {"new", std::string(new_.StrippedFolder())}}));
        }
        using Json = nlohmann::ordered_json;
        list("added", added_, [&](const OutputTree::File* file) { return Json(std::string(new_.Path(*file))); });
        list("removed", removed_, [&](const OutputTree::File* file) { return Json(std::string(old_.Path(*file))); });
        list("changed", changed_, [&](const Change& change) { return ChangeJson(change); });
        list("skipped", *skipped_, [&](const auto& skip) { return Json{{"path", skip.first}, {"reason", skip.second}}; });
        key("same");
        Write(std::to_string(same_) + "}\n");
    }

    void Line(const std::string& line) {
        if (options_.quiet) return;
        Write(line);
        Write("\n");
    }

    void Write(std::string_view bytes) {
        text_.text += bytes;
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
    std::vector<const OutputTree::File*> added_;
    std::vector<const OutputTree::File*> removed_;
    std::vector<Change> changed_;
    Text text_;
    std::size_t same_ = 0;
    bool differs_ = false;
    bool trouble_ = false;
};

// The two trees side by side, in the order of their compared paths: each path once, with its file in
// either tree or in both. Over the whole trees, or over the paths from the file `from` of the first
// tree up to the file `to`. A stripped top folder keeps the order, as every path has it in front.
class SideBySide {
public:
    using Iterator = OutputTree::Files::const_iterator;

    SideBySide(const Package& a, const Package& b)
        : a_(a),
          b_(b),
          i_(a.tree.files().begin()),
          iEnd_(a.tree.files().end()),
          j_(b.tree.files().begin()),
          jEnd_(b.tree.files().end()) {}
    SideBySide(const Package& a, const Package& b, Iterator from, Iterator to)
        : a_(a),
          b_(b),
          i_(from),
          iEnd_(to),
          j_(from == a.tree.files().begin() ? b.tree.files().begin() : NotBefore(from)),
          jEnd_(to == a.tree.files().end() ? b.tree.files().end() : NotBefore(to)) {}

    bool Done() const { return i_ == iEnd_ && j_ == jEnd_; }

    std::pair<const OutputTree::File*, const OutputTree::File*> Next() {
        if (j_ == jEnd_ || (i_ != iEnd_ && a_.Path(*i_) < b_.Path(*j_))) return {&*i_++, nullptr};
        if (i_ == iEnd_ || b_.Path(*j_) < a_.Path(*i_)) return {nullptr, &*j_++};
        return {&*i_++, &*j_++};
    }

private:
    // The first file of the second tree whose path does not come before that of `at` in the first.
    Iterator NotBefore(Iterator at) const {
        return std::lower_bound(b_.tree.files().begin(), b_.tree.files().end(), a_.Path(*at),
                                [&](const OutputTree::File& file, std::string_view path) { return b_.Path(file) < path; });
    }

    const Package& a_;
    const Package& b_;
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
        for (SideBySide pairs(oldPackage, newPackage, from, to); !pairs.Done(); ++paths) {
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
    Package oldPackage = openingOld.get();
    if (newFailure) std::rethrow_exception(newFailure);
    Package& newPackage = *openedNew;
    // Two packages made of two versions of one folder, v1/ and v2/, compare as the folders do.
    const std::string_view oldFolder = oldPackage.OnlyTopFolder();
    const std::string_view newFolder = newPackage.OnlyTopFolder();
    const bool strip = !options.noStrip && !oldFolder.empty() && !newFolder.empty() && oldFolder != newFolder;
    if (strip) {
        oldPackage.strippedLength = oldFolder.size();
        newPackage.strippedLength = newFolder.size();
    }
    Report report(options, oldPackage, newPackage);
    if (strip) report.ComparedBelowTopFolders();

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
    SideBySide pairs(oldPackage, newPackage);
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
            item.content = CompareInflated(oldPackage.data, oldPackage.Row(*item.oldFile), newPackage.data,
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
