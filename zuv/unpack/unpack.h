// The Unpack command's engine: every stored file of a package, inflated, into a folder tree; or the
// check of the same run, which decides every entry exactly so and writes nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zuv/common/entry_notices.h"
#include "zuv/read/entry_table.h"
#include "zuv/common/errors.h"
#include "zuv/read/package_entry.h"

namespace zuv {

// What a face hears while the engine works: the one account of a run. Every call comes from the
// thread that called Unpack.
class UnpackObserver {
public:
    virtual ~UnpackObserver() = default;
    // Once, before any entry: the folder that the entries go below.
    virtual void PackageFolderReady(const std::filesystem::path& packageFolder) { (void)packageFolder; }
    // Before an entry's data is read (and before its empty file is made): a face may show the name and
    // move its grid. With several threads, when the entry's turn comes in table order, its data perhaps
    // already written.
    virtual void EntryStarting(std::int32_t index, const PackageEntry& entry) { (void)index, (void)entry; }
    // After each piece of inflated data has been written; with several threads, the bytes that all of
    // them have written since the last call.
    virtual void BytesWritten(std::uint64_t count) { (void)count; }
    // When an entry is passed over: nothing was written or made for it.
    virtual void EntrySkipped(std::int32_t index, const PackageEntry& entry, SkipReason reason) {
        (void)index, (void)entry, (void)reason;
    }
    // After the entry's output file is complete at its path (in a check: could be made there).
    virtual void EntryWritten(std::int32_t index, const PackageEntry& entry, const std::filesystem::path& file) {
        (void)index, (void)entry, (void)file;
    }
    // The same call with the file's path as the system's native text, which the engine calls: an
    // observer that keeps only the text (the output tree, for every entry of a package) is spared a
    // path object per entry. Calls EntryWritten.
    virtual void EntryWrittenAt(std::int32_t index, const PackageEntry& entry,
                                std::basic_string_view<std::filesystem::path::value_type> file) {
        EntryWritten(index, entry, std::filesystem::path(file));
    }
    // With continueAfterFailure: the entry failed and left nothing; the run goes on.
    virtual void EntryFailed(std::int32_t index, const PackageEntry& entry, const Error& failure) {
        (void)index, (void)entry, (void)failure;
    }
    // In a check: the entry unpacks, but its stored stream is damaged past what unpacking reads.
    virtual void DamageTolerated(std::int32_t index, const PackageEntry& entry, ToleratedDamage damage) {
        (void)index, (void)entry, (void)damage;
    }
    // With several threads, while the run's thread waits for the others (a large file, a slow disk):
    // called every WaitingInterval meanwhile, so that a face lets its messages in on time however long
    // one file takes. On one thread BytesWritten comes after every piece instead.
    virtual void StillWaiting() {}
    // The run was asked to stop and has stopped: the entry it was writing left nothing.
    virtual void Stopped() {}
};

// How often StillWaiting is called while the run's thread waits.
inline constexpr std::chrono::milliseconds WaitingInterval{10};

enum class UnpackMode {
    Write,  // write the files
    Check,  // decide every entry as Write would into an empty destination; write nothing
    Paths,  // as Check, without reading stored data: only where each entry would go, or why not
};

struct UnpackOptions {
    UnpackMode mode = UnpackMode::Write;
    // Which entries to handle; all when empty.
    std::function<bool(const PackageEntry& entry)> selects;
    // Leave an output file that already exists as it is.
    bool keepExisting = false;
    // Tell a failing entry to the observer and go on with the next, instead of ending the run.
    bool continueAfterFailure = false;
    // Asked before each entry and after each piece of output; true ends the run at once. With several
    // threads it is asked from each of them.
    std::function<bool()> stopRequested;
    // How many entries are written at once (Write mode only; a check runs on one thread). Whatever the
    // number, a run ends as with one: the same observer calls in table order, the first failing entry
    // in table order is the one that ends the run, every entry before it is complete, and nothing of
    // an entry after it is left, neither its file nor a folder made for it.
    unsigned threads = 1;
};

enum class UnpackOutcome { Completed, Stopped };

// Unpacks entries 0 .. entryCount - 1 of `entries` (never past the table's end) from `package` into
// destination / <package folder name> (output_paths.h), in table order, stopping at the first failure:
//   "The package "%s" cannot be unpacked: ..."  the package folder name is ".." or acts as one;
//   "Cannot open file "%s". %s"     the package cannot be opened;
//   "Range check error"             an Offset of 2^31 or more;
//   "Stream read error"             stored data cut short, or a stream that ends before Size;
//   "Error"                         damaged stored data;
//   "Stream write error"            the output file takes fewer bytes;
//   "Cannot create file "%s". %s"   the output file cannot be made (folder missing or blocked, a name
//                                   that names a folder, a name too long, access denied).
// Entries without data become empty files, emptying a file that stood there. Names that would leave
// the package folder, and entries below a link, are skipped and told to the observer. Files written
// before a failure or a stop stay; the failing entry leaves nothing.
UnpackOutcome Unpack(const std::filesystem::path& package, std::span<const PackageEntry> entries,
                     std::int32_t entryCount, const std::filesystem::path& destination,
                     UnpackObserver* observer = nullptr, const UnpackOptions& options = {});

// The same over the compact table that the window keeps.
UnpackOutcome Unpack(const std::filesystem::path& package, const EntryTable& entries, std::int32_t entryCount,
                     const std::filesystem::path& destination, UnpackObserver* observer = nullptr,
                     const UnpackOptions& options = {});

// What a run over a package's own directory learns before it writes anything: the header values (with no
// entries) and the bytes it will write (as UnpackTotalBytes counts them).
using PackageWalked = std::function<void(const PackageDirectory& header, std::uint64_t totalBytes)>;

// Unpack over the package's own directory, walked instead of held as a table, so that memory stays the
// same whatever the count. The directory is walked whole first: its failures (directory_walk.h) end the
// run before anything is made, and `walked` hears of it. Then each entry is unpacked as a second walk
// reads it, with Unpack's outcomes. Nullopt, with nothing done, when the signature is not ".zuv".
std::optional<UnpackOutcome> UnpackPackage(const std::filesystem::path& package,
                                           const std::filesystem::path& destination, UnpackObserver* observer,
                                           const UnpackOptions& options, const PackageWalked& walked = {});

// Bytes the engine would write for these entries (sum of Size over entries with data), for progress.
std::uint64_t UnpackTotalBytes(std::span<const PackageEntry> entries, std::int32_t entryCount,
                               const UnpackOptions& options = {});

}  // namespace zuv
