// What the sweeps of the unpack engine check after every run: that nothing outside the package folder
// changed, that the package folder holds exactly the files the run reported with exactly their content,
// that no temporary file is left, and that a failure carries one of the system's messages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zuv/unpack/unpack.h"

namespace zuv::testing {

// A fresh folder for a sweep, removed afterwards. A sweep makes and removes many thousands of files
// and folders, which on a memory file system (/dev/shm, where there is one) takes a fraction of the
// time it takes on a disk; the engine's file calls behave alike on both.
class SweepDir {
public:
    SweepDir();
    ~SweepDir();
    SweepDir(const SweepDir&) = delete;
    SweepDir& operator=(const SweepDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Every path below `root` (relative, generic form), never following a link, with what stands there:
// "folder", "file:<content>", "link:<target>" or "other".
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot Snapshot(const std::filesystem::path& root);

// Whether `message` is one of the texts the system gives its failures, with or without a path in it.
bool IsSystemMessage(std::string_view message);

// Whether a file name is one of the temporary names an output file is written under (".zuv-<16 hex>.part").
bool LooksTemporary(std::string_view fileName);

// What a run did with each entry, in table order.
struct EntryLog : UnpackObserver {
    enum class Fate { Untouched, Written, Skipped, Failed };
    struct Outcome {
        Fate fate = Fate::Untouched;
        std::filesystem::path file;  // Written
        SkipReason reason{};         // Skipped
        std::string failure;         // Failed (continueAfterFailure)
    };
    std::vector<Outcome> outcomes;
    std::filesystem::path packageFolder;

    explicit EntryLog(std::size_t entries = 0) : outcomes(entries) {}
    void PackageFolderReady(const std::filesystem::path& folder) override { packageFolder = folder; }
    void EntrySkipped(std::int32_t index, const PackageEntry&, SkipReason reason) override;
    void EntryWritten(std::int32_t index, const PackageEntry&, const std::filesystem::path& file) override;
    void EntryFailed(std::int32_t index, const PackageEntry&, const Error& failure) override;

    // The first entry the run left untouched: where a run that stops at its first failure failed.
    std::size_t FirstUntouched() const;
    Outcome& At(std::int32_t index);
};

// How one unpack ended.
struct RunEnd {
    std::optional<std::string> failure;  // the zuv::Error's message
    std::optional<std::string> foreign;  // any other exception: always a defect
};
RunEnd RunUnpack(const std::filesystem::path& package, std::span<const PackageEntry> entries,
                 const std::filesystem::path& destination, EntryLog& log, const UnpackOptions& options = {});

// Compares the tree of `root` before and after a run whose package folder is `packageFolder` (below
// `root`) and whose written entries hold `contents` (by entry index; a later entry with the same path
// wins). Returns one line per problem found; empty when the run kept every promise.
std::vector<std::string> AuditRun(const std::filesystem::path& root, const TreeSnapshot& before,
                                  const TreeSnapshot& after, const std::filesystem::path& packageFolder,
                                  const EntryLog& log, const std::vector<std::string>& contents);

// The problems as one text for a failure message.
std::string Lines(const std::vector<std::string>& problems);

// The ground a run unpacks into: <root>/run/l1/l2/l3/out is the destination and <destination>/pkg
// the package folder, three folders below the top of the run, so that a ".." chain of up to four steps
// still lands inside the run, where the audit sees it. Beside the package folder stand a sentinel file
// and a sibling folder with a file; at the top of the run, a folder and a file for links to point at.
// The package itself lies outside the run, at <root>/packages/<packageFileName>.
struct Ground {
    std::filesystem::path run;
    std::filesystem::path package;
    std::filesystem::path destination;
    std::filesystem::path packageFolder;
    std::filesystem::path outside;

    explicit Ground(const std::filesystem::path& root, const std::string& packageFileName = "pkg.zuv");

    // The ground as it lies before a run. It is laid anew only when the last run may have left more
    // than its package folder behind (or something is to be planted): a run that kept every promise
    // changed nothing else, so removing its package folder restores the ground.
    const TreeSnapshot& Restore(bool planting);
    bool clean = false;

private:
    void Lay() const;
    TreeSnapshot laid_;
};

// One audited run over `entries` (the entries of a walked package, any slice; `contents` alike) on
// restored ground, after `plant` has changed it.
struct Tried {
    EntryLog log;
    RunEnd end;
    std::vector<std::string> problems;  // AuditRun's, and a failure that is no system message
    bool madeBelowThePackageFolder = false;
};
Tried Try(Ground& ground, std::span<const PackageEntry> entries, std::span<const std::string> contents,
          const UnpackOptions& options = {}, const std::function<void(const Ground&)>& plant = {});

}  // namespace zuv::testing
