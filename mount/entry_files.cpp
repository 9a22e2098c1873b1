#include "mount/entry_files.h"

#include <utility>

namespace zuv::mount {

EntryFiles::EntryFiles(InputFile package, const EntryTable& entries, std::size_t cacheBytes, FailureReport report)
    : package_(std::move(package)), entries_(entries), cache_(cacheBytes), report_(std::move(report)) {}

EntryFiles::Handle::Handle(EntryFiles& files, std::uint32_t entry)
    : files_(files), entry_(entry), reader_(files.package_, entry, files.entries_[entry], files.cache_) {}

std::size_t EntryFiles::Handle::Read(std::uint64_t offset, std::span<std::byte> out) {
    std::lock_guard guard(lock_);
    try {
        return reader_.Read(offset, out);
    } catch (const Error& failure) {
        files_.Report(entry_, failure);
        throw;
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
