// The Unpack command's engine: every stored file of a package, inflated, into a folder tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "zuv/package_entry.h"

namespace zuv {

enum class SkipReason {
    UnsafeName,  // the name would leave the package folder: nothing is written or made for it
    Exists,      // an output file exists and keepExisting asks to leave it alone
};

// What a face hears while the engine works. Every call comes from the thread that called Unpack.
class UnpackObserver {
public:
    virtual ~UnpackObserver() = default;
    // Before an entry's data is read (and before its empty file is made): the window shows the name,
    // moves the grid and, for an entry with data, lets its messages run.
    virtual void EntryStarting(std::int32_t index, const PackageEntry& entry) { (void)index, (void)entry; }
    // After each piece of inflated data has been written.
    virtual void BytesWritten(std::uint64_t count) { (void)count; }
    // When an entry is passed over; also for entries before a later failure, which ends the result.
    virtual void EntrySkipped(std::int32_t index, const PackageEntry& entry, SkipReason reason) {
        (void)index, (void)entry, (void)reason;
    }
    // After the entry's output file is complete at its path.
    virtual void EntryWritten(std::int32_t index, const PackageEntry& entry, const std::filesystem::path& file) {
        (void)index, (void)entry, (void)file;
    }
};

struct UnpackOptions {
    // Which entries to write; all when empty.
    std::function<bool(const PackageEntry& entry)> selects;
    // Leave an output file that already exists as it is.
    bool keepExisting = false;
};

struct SkippedEntry {
    std::int32_t index;
    std::string name;  // as stored
};

struct UnpackResult {
    std::filesystem::path packageFolder;
    std::vector<SkippedEntry> unsafe;  // names that would leave the package folder: nothing was written
    std::vector<SkippedEntry> kept;    // existing files left alone (keepExisting)
    std::int32_t filesWritten = 0;
    std::uint64_t bytesWritten = 0;
};

// Unpacks entries 0 .. entryCount - 1 of `entries` (never past the table's end) from `package` into
// destination / <package folder name>, in table order, stopping at the first failure:
//   "Cannot open file "%s". %s"     the package cannot be opened;
//   "Range check error"             an Offset of 2^31 or more;
//   "Stream read error"             stored data cut short, or a stream that ends before Size;
//   "Error"                         damaged stored data;
//   "Stream write error"            the output file takes fewer bytes;
//   "Cannot create file "%s". %s"   the output file cannot be made (folder missing or blocked, a name
//                                   that names a folder, access denied).
// Entries without data become empty files, emptying a file that stood there. Unsafe names are skipped
// and listed in the result. Files written before a failure stay; the failing entry leaves nothing.
UnpackResult Unpack(const std::filesystem::path& package, std::span<const PackageEntry> entries,
                    std::int32_t entryCount, const std::filesystem::path& destination,
                    UnpackObserver* observer = nullptr, const UnpackOptions& options = {});

// Bytes the engine would write for these entries (sum of Size over entries with data), for progress.
std::uint64_t UnpackTotalBytes(std::span<const PackageEntry> entries, std::int32_t entryCount,
                               const UnpackOptions& options = {});

}  // namespace zuv
