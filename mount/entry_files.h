// The stored files that the mount has open: one reader each, the access points they share, and the
// failures met, told once per stored file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_set>

#include "zuv/common/errors.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/read/access_points_internal.h"
#include "zuv/read/entry_table.h"

namespace zuv::mount {

class EntryFiles {
public:
    // Called once per stored file with the first failure that a read of it met.
    using FailureReport = std::function<void(std::uint32_t entry, const Error& failure)>;

    EntryFiles(InputFile package, const EntryTable& entries, std::size_t cacheBytes, FailureReport report);

    // One opened file. Reads of one handle from several threads are served at once where they can be,
    // and handles read at once.
    //
    // A large file read through from its start or from where the last read ended is streamed: a thread
    // of its own inflates ahead of the reads into a ring of output, so that inflating and the kernel's
    // handling of the bytes before go on at once, and reads find their bytes made. Any other read goes to
    // the reader itself, which resumes at the nearest access point.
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
        std::size_t ReadFromReader(std::uint64_t offset, std::span<std::byte> out);
        // Waits for a streamed read's bytes; true with them copied, false where the read is not the
        // stream's (or the stream stopped at a failure).
        bool ReadStreamed(std::unique_lock<std::mutex>& guard, std::uint64_t offset, std::span<std::byte> out);
        void CopyFromRing(std::uint64_t offset, std::span<std::byte> out) const;
        // Tells reads waiting that the ring or the stream changed; with the ring's lock held.
        void Changed();
        void Stream();

        EntryFiles& files_;
        std::uint32_t entry_;
        std::mutex readerLock_;
        EntryReader reader_;
        const std::uint64_t size_;
        const bool streams_;  // a file large enough to be streamed

        // The stream (large files only): the ring holds the file's bytes [ringStart_, ringEnd_), at
        // their offsets modulo its size, and is filled up to half a ring past the latest read's end;
        // the half behind serves reads that arrive out of order.
        std::mutex lock_;
        std::condition_variable made_;    // more bytes in the ring, or the stream stopped
        std::atomic<std::uint64_t> changes_ = 0;  // counts those changes, for reads waiting awake
        int sleepers_ = 0;                // reads waiting on made_
        std::condition_variable wanted_;  // the stream may go on
        std::unique_ptr<std::byte[]> ring_;
        std::uint64_t ringStart_ = 0;
        std::uint64_t ringEnd_ = 0;
        std::uint64_t readTo_ = 0;        // the end of the latest read served
        std::uint64_t generation_ = 0;    // counts the times the stream was set to start anew
        bool streaming_ = false;
        bool closing_ = false;
        std::thread streamer_;
    };

    std::unique_ptr<Handle> Open(std::uint32_t entry) { return std::make_unique<Handle>(*this, entry); }

    AccessPointCache& cache() noexcept { return cache_; }

private:
    void Report(std::uint32_t entry, const Error& failure);

    InputFile package_;
    const EntryTable& entries_;
    AccessPointCache cache_;
    FailureReport report_;
    std::mutex reportedLock_;
    std::unordered_set<std::uint32_t> reported_;
};

}  // namespace zuv::mount
