#include "mount/entry_files.h"

#include <utility>

namespace zuv::mount {

EntryFiles::EntryFiles(InputFile package, const EntryTable& entries, std::size_t cacheBytes, FailureReport report)
    : package_(std::move(package)), entries_(entries), cache_(cacheBytes), report_(std::move(report)) {}

EntryFiles::Handle::Handle(EntryFiles& files, std::uint32_t entry)
    : files_(files), entry_(entry), reader_(files.package_, entry, files.entries_[entry], files.cache_) {
    if (reader_.size() >= AccessPointMinimumSize) ahead_ = std::thread([this] { ReadAhead(); });
}

EntryFiles::Handle::~Handle() {
    {
        std::lock_guard guard(lock_);
        closing_ = true;
    }
    wanted_.notify_one();
    if (ahead_.joinable()) ahead_.join();
}

std::size_t EntryFiles::Handle::Read(std::uint64_t offset, std::span<std::byte> out) {
    std::size_t count = 0;
    {
        ++readsWaiting_;
        std::unique_lock guard(lock_);
        --readsWaiting_;
        try {
            count = reader_.Read(offset, out);
        } catch (const Error& failure) {
            files_.Report(entry_, failure);
            throw;
        }
        aheadTo_ = offset + count + reader_.readAheadReach();
    }
    if (ahead_.joinable()) wanted_.notify_one();
    return count;
}

// A piece at a time, letting reads in between.
void EntryFiles::Handle::ReadAhead() {
    std::unique_lock guard(lock_);
    while (!closing_) {
        // A read waiting for the lock comes first: its bytes may well be made already.
        // Waiting on the lock's condition lets the read have the lock; it wakes this thread when done.
        if (readsWaiting_ > 0 || !reader_.ReadAhead(aheadTo_)) wanted_.wait(guard);
    }
}

void EntryFiles::Report(std::uint32_t entry, const Error& failure) {
    {
        std::lock_guard guard(reportedLock_);
        if (!reported_.insert(entry).second) return;
    }
    if (report_) report_(entry, failure);
}

}  // namespace zuv::mount
