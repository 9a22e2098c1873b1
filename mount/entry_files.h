// The stored files that the mount has open: readers drawn from one bounded pool, the access points they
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
#include "zuv/io/input_file.h"
#include "zuv/read/access_points.h"
#include "zuv/read/entry_table.h"

namespace zuv::mount {

// What a mount holds does not grow with the files open: `cacheBytes` pays for the pool's readers (each
// with its latest output) and, from what is left, the access points. At most `threads` readers exist,
// and as many threads inflate ahead of files read through; a read that finds every reader busy waits
// for one. A reader stays with the file that used it last until another file needs it, so that a file
// read through goes on where it was.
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

    // One opened file. It holds no memory of its own until it is read, and gives back its reader when
    // closed. Reads of one handle from several threads take turns on its reader; handles read at once.
    //
    // A large file read on from where its latest read ended, a second time or more, is inflated ahead
    // of its reads by the pool's threads, up to half the output its reader keeps. A file read at random
    // is not.
    class Handle {
    public:
        Handle(EntryFiles& files, std::uint32_t entry);
        ~Handle();
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;

        // The bytes at `offset`, as many as fit before the end of the file. Throws the read's failure,
        // which is reported first if it is the entry's first.
        std::size_t Read(std::uint64_t offset, std::span<std::byte> out);

    private:
        friend class EntryFiles;
        EntryFiles& files_;
        const std::uint32_t entry_;
        const std::uint64_t size_;
        const bool readsAhead_;  // large enough to be inflated ahead of its reads
        // With the pool's lock held:
        Reader* reader_ = nullptr;  // the pool's reader that this file holds, if any
        std::uint64_t readTo_ = 0;          // the end of the latest read served
        bool readBefore_ = false;
    };

    std::unique_ptr<Handle> Open(std::uint32_t entry) { return std::make_unique<Handle>(*this, entry); }

    AccessPointCache& cache() noexcept { return cache_; }
    // The readers that the pool may hold at once, and the memory that each is counted at.
    std::size_t readerLimit() const noexcept { return readers_.size(); }
    static std::size_t ReaderBytes() noexcept;

private:
    // Waits for a reader for `handle`, marks it busy and returns it: the handle's own, or else one that
    // no file holds, or else the one used least recently by another file, which starts anew.
    Reader& Take(Handle& handle, std::unique_lock<std::mutex>& guard);
    void Give(Reader& reader);
    void QueueReadAhead(Reader& reader, std::uint64_t to);
    void ReadAhead();
    void Release(Handle& handle);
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
