// The stored files that the mount reads: readers drawn from one bounded pool, the access points they
// share, and the failures met, told once per stored file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_set>
#include <vector>

#include "zuv/common/errors.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/read/access_points_internal.h"
#include "zuv/read/entry_table.h"

namespace zuv::mount {

// What a mount holds does not grow with the files open or read: `cacheBytes` pays for the pool's
// readers (each with its latest output) and, from what is left, the access points. At most `threads`
// readers exist, and as many threads inflate ahead of files read through; a read that finds every
// reader busy waits for one. A reader stays with the stored file that used it last until another file
// needs it, so that a file read through goes on where it was; nothing else is kept per file, so that
// opening and closing a file costs nothing here.
class EntryFiles {
    struct Reader;

public:
    // Called once per stored file with the first failure that a read of it met.
    using FailureReport = std::function<void(std::uint32_t entry, const Error& failure)>;

    // `threads` of 0 is taken as 1.
    EntryFiles(InputFile package, const EntryTable& entries, std::size_t cacheBytes, unsigned threads,
               FailureReport report);
    ~EntryFiles();
    EntryFiles(const EntryFiles&) = delete;
    EntryFiles& operator=(const EntryFiles&) = delete;

    // The bytes of `entry` at `offset`, as many as fit before the end of the file. Throws the read's
    // failure, which is reported first if it is the entry's first. Reads of one file from several
    // threads take turns on its reader; reads of different files go on at once.
    //
    // A large file read on from where its latest read ended, a second time or more, is inflated ahead
    // of its reads by the pool's threads, up to half the output its reader keeps. A file read at random
    // is not.
    std::size_t Read(std::uint32_t entry, std::uint64_t offset, std::span<std::byte> out);

    AccessPointCache& cache() noexcept { return cache_; }
    // The readers that the pool may hold at once, and the memory that each is counted at.
    std::size_t readerLimit() const noexcept { return readers_.size(); }
    static std::size_t ReaderBytes() noexcept;

private:
    // Waits for a reader of `entry`, marks it busy and returns it: the one that holds the entry, or
    // else one that holds none, or else the one used least recently, which starts anew.
    Reader& Take(std::uint32_t entry, std::unique_lock<std::mutex>& guard);
    void Give(Reader& reader);
    void QueueReadAhead(Reader& reader, std::uint64_t to);
    void ReadAhead();
    void Report(std::uint32_t entry, const Error& failure);

    InputFile package_;
    const EntryTable& entries_;
    AccessPointCache cache_;
    FailureReport report_;

    std::mutex lock_;
    std::condition_variable idle_;  // a reader stopped being busy
    std::condition_variable work_;  // a reader waits to be inflated ahead, or the pool stops
    std::vector<std::unique_ptr<Reader>> readers_;
    std::deque<Reader*> queue_;     // readers to inflate ahead, oldest first
    std::vector<std::thread> workers_;  // started as read-ahead is first wanted, up to the readers' count
    std::uint64_t clock_ = 0;
    bool stopping_ = false;

    std::mutex reportedLock_;
    std::unordered_set<std::uint32_t> reported_;
};

}  // namespace zuv::mount
