// The stored files that the mount has open: one reader each, the access points they share, and the
// failures met, told once per stored file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_set>

#include "zuv/common/errors.h"
#include "zuv/io/input_file.h"
#include "zuv/read/access_points.h"
#include "zuv/read/entry_table.h"

namespace zuv::mount {

class EntryFiles {
public:
    // Called once per stored file with the first failure that a read of it met.
    using FailureReport = std::function<void(std::uint32_t entry, const Error& failure)>;

    EntryFiles(InputFile package, const EntryTable& entries, std::size_t cacheBytes, FailureReport report);

    // One opened file. Reads of one handle from several threads take turns; handles read at once.
    // A large file is inflated ahead of its reads on a thread of its own, so that inflating and the
    // kernel's handling of the bytes before go on at once.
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
        void ReadAhead();

        EntryFiles& files_;
        std::uint32_t entry_;
        std::mutex lock_;
        EntryReader reader_;
        std::condition_variable wanted_;
        std::uint64_t aheadTo_ = 0;
        bool closing_ = false;
        std::atomic<int> readsWaiting_ = 0;
        std::thread ahead_;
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
