/*
 * Supports the unpack sweeps: it records trees as snapshots, runs Unpack with an observer that
 * logs each entry's fate, and audits what changed. Try ties these together. Ground::Restore
 * prepares the tree, either by laying it anew or by removing only the last package folder. An
 * optional plant then changes it, RunUnpack runs, and AuditRun and the message checks collect
 * problems. Any problem marks the ground as not clean, so the next Restore lays it whole.
 * IsSystemMessage and LooksTemporary sort messages and file names for the audit.
 */
#include "tests/support/unpack_audit.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {

namespace fs = std::filesystem;

SweepDir::SweepDir() {
    // In memory where the system has a folder for it: the sweeps make many thousand small files.
    try {
        // Where /dev/shm is missing, MakeUniqueFolder throws after its attempts and the temp
        // folder is used instead.
        path_ = MakeUniqueFolder("/dev/shm", "zuv-sweep-");
    } catch (const std::exception&) {
        path_ = MakeUniqueFolder(fs::temp_directory_path(), "zuv-sweep-");
    }
}

SweepDir::~SweepDir() { RemoveTree(path_); }

namespace {
// A relative path as the keys of a snapshot: "/" separators, UTF-8.
std::string Utf8Key(const fs::path& relative) {
    const std::u8string text = relative.generic_u8string();
    return std::string(text.begin(), text.end());
}

// On Windows everything but a folder that a test makes is a file, and the C++ library cannot look past
// MAX_PATH there.
bool IsRegularFile(const fs::path& path) {
#ifdef _WIN32
    (void)path;
    return true;
#else
    return fs::is_regular_file(path);
#endif
}
}  // namespace

// Every ListTree item gets one entry; the key and its state are what the audit compares.
TreeSnapshot Snapshot(const fs::path& root) {
    TreeSnapshot tree;
    try {
        for (const TreeItem& item : ListTree(root)) {
            if (item.link) {
                // A link is recorded by its target text, so a link pointed somewhere else shows as
                // a change.
                tree[item.key] = "link:" + fs::read_symlink(item.path).string();
            } else if (item.folder) {
                tree[item.key] = "folder";
            } else if (IsRegularFile(item.path)) {
                tree[item.key] = "file:" + ReadFileBytes(item.path);
            } else {
                tree[item.key] = "other";
            }
        }
    } catch (const std::exception& error) {
        // A failed listing or read does not throw. It keeps what was collected and adds an
        // "(error)" key, which the audit then reports as made or changed.
        tree["(error)"] = error.what();
    }
    return tree;
}

bool IsSystemMessage(std::string_view message) {
    // These texts match only exactly, with nothing before or after them.
    static constexpr std::array<std::string_view, 10> plain = {
        "Stream read error",       "Stream write error", "Error",
        "Range check error",       "Out of memory",      "File not found",
        "Read beyond end of file", "Invalid filename",   "File access denied",
        "Too many open files"};
    for (std::string_view text : plain) {
        if (message == text) return true;
    }
    // Accepts a nonempty code of digits only: "I/O error 5" passes, while "I/O error " and "I/O
    // error 5x" do not.
    if (message.starts_with("I/O error ")) {
        std::string_view code = message.substr(10);
        return !code.empty() && code.find_first_not_of("0123456789") == std::string_view::npos;
    }
    for (std::string_view head :
         {std::string_view("Cannot open file \""), std::string_view("Cannot create file \"")}) {
        // The first head that matches decides, and the other head is not tried.
        if (!message.starts_with(head)) continue;
        // The path may hold anything, so the reason is what follows its last closing quote.
        const std::size_t close = message.rfind("\". ");
        return close != std::string_view::npos && close >= head.size() && close + 3 < message.size();
    }
    if (message.starts_with("The package \"")) {
        return message.find("\" cannot be unpacked: ") != std::string_view::npos;
    }
    return false;
}

bool LooksTemporary(std::string_view name) {
    // Exactly 26 characters: ".zuv-", 16 lowercase hex digits and ".part". Uppercase digits do not
    // match.
    if (name.size() != 5 + 16 + 5 || !name.starts_with(".zuv-") || !name.ends_with(".part")) return false;
    return name.substr(5, 16).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Grows the table so an index past the preset size still has an outcome.
EntryLog::Outcome& EntryLog::At(std::int32_t index) {
    const auto at = static_cast<std::size_t>(index);
    if (outcomes.size() <= at) outcomes.resize(at + 1);
    return outcomes[at];
}

void EntryLog::EntrySkipped(std::int32_t index, const PackageEntry&, SkipReason reason) {
    Outcome& outcome = At(index);
    outcome.fate = Fate::Skipped;
    outcome.reason = reason;
}

void EntryLog::EntryWritten(std::int32_t index, const PackageEntry&, const fs::path& file) {
    Outcome& outcome = At(index);
    outcome.fate = Fate::Written;
    outcome.file = file;
}

void EntryLog::EntryFailed(std::int32_t index, const PackageEntry&, const Error& failure) {
    Outcome& outcome = At(index);
    outcome.fate = Fate::Failed;
    outcome.failure = failure.what();
}

// Returns outcomes.size() when no entry was left untouched.
std::size_t EntryLog::FirstUntouched() const {
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].fate == Fate::Untouched) return i;
    }
    return outcomes.size();
}

RunEnd RunUnpack(const fs::path& package, std::span<const PackageEntry> entries, const fs::path& destination,
                 EntryLog& log, const UnpackOptions& options) {
    RunEnd end;
    // Presizing lets entries the run never reached stay Untouched, which FirstUntouched relies on.
    if (log.outcomes.size() < entries.size()) log.outcomes.resize(entries.size());
    try {
        // zuv::Error is caught before std::exception, so the engine's own failures land in
        // `failure`; other exceptions land in `foreign`, and any that are not std::exception pass
        // through.
        Unpack(package, entries, static_cast<std::int32_t>(entries.size()), destination, &log, options);
    } catch (const Error& failure) {
        end.failure = failure.what();
    } catch (const std::exception& other) {
        end.foreign = other.what();
    }
    return end;
}

namespace {
// A purely lexical test that touches no file. The folder itself is not below it, and neither is
// "run/out/x" against "run/out/pkg", whose relative path "../x" starts with "..".
bool LexicallyBelow(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    if (relative.empty() || relative == ".") return false;
    for (const fs::path& component : relative) {
        if (component == "..") return false;
    }
    return true;
}

std::string Shown(const std::string& state) {
    // Caps long file contents at 80 characters plus "..." in problem lines.
    return state.size() > 80 ? state.substr(0, 80) + "..." : state;
}
}  // namespace

std::vector<std::string> AuditRun(const fs::path& root, const TreeSnapshot& before, const TreeSnapshot& after,
                                  const fs::path& packageFolder, const EntryLog& log,
                                  const std::vector<std::string>& contents) {
    std::vector<std::string> problems;
    // The destination may be a link the user chose; the package folder and everything below it may not.
    std::error_code ignored;
    // Resolves links in the existing part of the path, so the root and the package folder compare
    // even when the temp folder lies behind a link.
    const fs::path realRoot = fs::weakly_canonical(root, ignored);
    // Only the parent is resolved, so a link standing where the package folder should be is not
    // followed and counts where it stands.
    const fs::path realFolder =
        fs::weakly_canonical(packageFolder.parent_path(), ignored) / packageFolder.filename();
    // The package folder's key in the snapshots, such as "l1/l2/l3/out/pkg" for the usual Ground.
    const std::string folderKey = Utf8Key(realFolder.lexically_relative(realRoot));
    const std::string below = folderKey + "/";

    std::map<std::string, std::string> expected;  // key -> "file:<content>", the last writer winning
    for (std::size_t i = 0; i < log.outcomes.size(); ++i) {
        const EntryLog::Outcome& outcome = log.outcomes[i];
        if (outcome.fate != EntryLog::Fate::Written) continue;
        // The file's own name is kept unresolved too, so a link in its place is not followed.
        const fs::path real =
            fs::weakly_canonical(outcome.file.parent_path(), ignored) / outcome.file.filename();
        if (!LexicallyBelow(real, realFolder)) {
            problems.push_back("entry " + std::to_string(i) +
                               " reported outside the package folder: " + outcome.file.string());
            continue;
        }
        // A later entry with the same key overwrites an earlier one, so the last writer's content
        // is expected. An index past `contents` expects empty content.
        expected[Utf8Key(real.lexically_relative(realRoot))] =
            "file:" + (i < contents.size() ? contents[i] : std::string());
    }

    for (const auto& [key, state] : after) {
        const auto old = before.find(key);
        const bool existed = old != before.end();
        const std::string name = fs::path(key).filename().string();
        // Outside the package folder nothing may change or appear, except the package folder
        // itself as a new folder.
        if (!key.starts_with(below)) {
            if (existed && old->second != state)
                problems.push_back("changed outside: " + key + " = " + Shown(state));
            if (!existed && !(key == folderKey && state == "folder")) {
                problems.push_back("made outside: " + key + " = " + Shown(state));
            }
            continue;
        }
        // A reported file must hold exactly its content; it is not checked again as temporary or
        // unreported.
        if (auto want = expected.find(key); want != expected.end()) {
            if (state != want->second) {
                problems.push_back("written with other content: " + key + " = " + Shown(state) + ", wanted " +
                                   Shown(want->second));
            }
            continue;
        }
        // Temporary names are reported even when they also count as unreported; a folder with such
        // a name is not.
        if (LooksTemporary(name) && state != "folder") problems.push_back("temporary file left: " + key);
        if (existed && old->second != state) problems.push_back("changed but not reported: " + key);
        // New folders below the package folder may go unreported; new files and links may not.
        if (!existed && state != "folder")
            problems.push_back("made but not reported: " + key + " = " + Shown(state));
    }
    // Removals are problems anywhere, inside the package folder as well.
    for (const auto& [key, state] : before) {
        if (!after.contains(key)) problems.push_back("removed: " + key + " (was " + Shown(state) + ")");
    }
    for (const auto& [key, state] : expected) {
        if (!after.contains(key)) problems.push_back("reported written but not there: " + key);
    }
    return problems;
}

std::string Lines(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems) text += "  " + problem + "\n";
    return text;
}

// Members are initialised in declaration order, so run is ready before destination, and
// destination before packageFolder. "pkg.zuv" gives the package folder "pkg".
Ground::Ground(const fs::path& root, const std::string& packageFileName)
    : run(root / "run"),
      package(root / "packages" / packageFileName),
      destination(run / "l1" / "l2" / "l3" / "out"),
      packageFolder(destination / fs::path(packageFileName).stem()),
      outside(run / "outside") {
    // Only the packages folder is made here; the run is laid by the first Restore, because clean
    // starts false.
    fs::create_directories(package.parent_path());
}

const TreeSnapshot& Ground::Restore(bool planting) {
    // A full lay when planting or after a run with problems; otherwise removing the package folder
    // returns the tree to the snapshot kept from the last lay. After planting, clean is false, so
    // the next Restore lays again.
    if (planting || !clean) {
        Lay();
        laid_ = Snapshot(run);
    } else {
        RemoveTree(packageFolder);
    }
    clean = !planting;
    return laid_;
}

void Ground::Lay() const {
    // Clears what earlier runs and plants left before the fixed layout is rebuilt.
    RemoveTree(run);
    fs::create_directories(destination / "sibling");
    fs::create_directories(outside / "folder");
    WriteFileBytes(destination / "sentinel.txt", "sentinel");
    WriteFileBytes(destination / "sibling" / "victim.txt", "the sibling's file");
    WriteFileBytes(outside / "target.txt", "a file outside");
    WriteFileBytes(outside / "folder" / "inner.txt", "a file in a folder outside");
}

Tried Try(Ground& ground, std::span<const PackageEntry> entries, std::span<const std::string> contents,
          const UnpackOptions& options, const std::function<void(const Ground&)>& plant) {
    // When planting, the snapshot is retaken after the plant, so the plant's changes count as the
    // starting state.
    TreeSnapshot before = ground.Restore(static_cast<bool>(plant));
    if (plant) {
        plant(ground);
        before = Snapshot(ground.run);
    }
    Tried tried;
    tried.end = RunUnpack(ground.package, entries, ground.destination, tried.log, options);
    const TreeSnapshot after = Snapshot(ground.run);
    tried.problems = AuditRun(ground.run, before, after, ground.packageFolder, tried.log,
                              std::vector<std::string>(contents.begin(), contents.end()));
    if (tried.end.foreign) tried.problems.push_back("not a zuv::Error: " + *tried.end.foreign);
    // Both the run's failure and each failed entry must use a system text.
    if (tried.end.failure && !IsSystemMessage(*tried.end.failure)) {
        tried.problems.push_back("not a system message: " + *tried.end.failure);
    }
    for (const EntryLog::Outcome& outcome : tried.log.outcomes) {
        if (outcome.fate == EntryLog::Fate::Failed && !IsSystemMessage(outcome.failure)) {
            tried.problems.push_back("entry failed with no system message: " + outcome.failure);
        }
    }
    // Made from the uncanonicalised paths, unlike the keys in AuditRun.
    const std::string below = Utf8Key(ground.packageFolder.lexically_relative(ground.run)) + "/";
    for (const auto& [key, state] : after) {
        // Any new key below the package folder counts, folder or file.
        if (key.starts_with(below) && !before.contains(key)) tried.madeBelowThePackageFolder = true;
    }
    // Any problem, planted or not, makes the next Restore lay the ground anew.
    if (!tried.problems.empty()) ground.clean = false;
    return tried;
}

}  // namespace zuv::testing
