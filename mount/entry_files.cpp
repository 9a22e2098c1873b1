#include "mount/entry_files.h"

#include <algorithm>
#include <utility>

namespace zuv::mount {

// One reader of the pool, with the file that holds it. `busy` while a read or a piece of read-ahead
// uses it, outside the pool's lock; everything else is the lock's.
struct EntryFiles::Reader {
    std::unique_ptr<EntryReader> reader;
    Handle* holder = nullptr;
    bool busy = false;
    bool queued = false;        // for read-ahead
    int waiting = 0;            // reads of its holder waiting for it, which go before read-ahead
    std::uint64_t aheadTo = 0;  // how far read-ahead goes
    std::uint64_t lastUse = 0;
};

std::size_t EntryFiles::ReaderBytes() noexcept {
    // The latest output that a reader keeps, and its decoder's state and input.
    return static_cast<std::size_t>(AccessPointSpacing) + (std::size_t{256} << 10);
}

namespace {

// As many readers as threads, within half of the cache, and at least one.
std::size_t ReaderCount(std::size_t cacheBytes, unsigned threads) {
    return std::max<std::size_t>(1, std::min<std::size_t>(threads, cacheBytes / 2 / EntryFiles::ReaderBytes()));
}

std::size_t PointBytes(std::size_t cacheBytes, unsigned threads) {
    const std::size_t readers = ReaderCount(cacheBytes, threads) * EntryFiles::ReaderBytes();
    return cacheBytes > readers ? cacheBytes - readers : 0;
}

}  // namespace

EntryFiles::EntryFiles(InputFile package, const EntryTable& entries, std::size_t cacheBytes, unsigned threads,
                       FailureReport report)
    : package_(std::move(package)),
      entries_(entries),
      cache_(PointBytes(cacheBytes, std::max(threads, 1u))),
      report_(std::move(report)) {
    const std::size_t count = ReaderCount(cacheBytes, std::max(threads, 1u));
    for (std::size_t i = 0; i < count; ++i) readers_.push_back(std::make_unique<Reader>());
}

EntryFiles::~EntryFiles() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

EntryFiles::Handle::Handle(EntryFiles& files, std::uint32_t entry)
    : files_(files),
      entry_(entry),
      size_(files.entries_[entry].HasData() ? files.entries_[entry].Size : 0),
      readsAhead_(size_ >= AccessPointMinimumSize) {}

EntryFiles::Handle::~Handle() { files_.Release(*this); }

std::size_t EntryFiles::Handle::Read(std::uint64_t offset, std::span<std::byte> out) {
    if (offset >= size_ || out.empty()) return 0;
    std::unique_lock guard(files_.lock_);
    Reader& reader = files_.Take(*this, guard);
    guard.unlock();
    std::size_t count = 0;
    try {
        count = reader.reader->Read(offset, out);
    } catch (const Error& failure) {
        guard.lock();
        files_.Give(reader);
        guard.unlock();
        files_.Report(entry_, failure);
        throw;
    } catch (...) {
        guard.lock();
        files_.Give(reader);
        throw;
    }
    guard.lock();
    const bool continues = readBefore_ && offset == readTo_;
    readBefore_ = true;
    readTo_ = offset + count;
    files_.Give(reader);
    if (readsAhead_ && continues && count > 0 && readTo_ < size_) {
        files_.QueueReadAhead(reader, readTo_ + reader.reader->readAheadReach());
    }
    return count;
}

EntryFiles::Reader& EntryFiles::Take(Handle& handle, std::unique_lock<std::mutex>& guard) {
    while (true) {
        if (Reader* own = handle.reader_) {
            if (!own->busy) {
                own->busy = true;
                return *own;
            }
            ++own->waiting;
            idle_.wait(guard, [&] { return handle.reader_ != own || !own->busy; });
            --own->waiting;
            continue;  // the reader stays the handle's: only a handle that holds none takes one
        }
        Reader* chosen = nullptr;
        for (const std::unique_ptr<Reader>& reader : readers_) {
            if (reader->busy) continue;
            if (reader->holder == nullptr) {
                chosen = reader.get();
                break;
            }
            if (chosen == nullptr || reader->lastUse < chosen->lastUse) chosen = reader.get();
        }
        if (chosen == nullptr) {
            idle_.wait(guard);
            continue;
        }
        if (chosen->holder != nullptr) {
            chosen->holder->reader_ = nullptr;
            chosen->holder = nullptr;
        }
        chosen->queued = false;
        // The reader it replaces goes, with its memory, before the new one is made; where making it
        // fails, the place stays free.
        chosen->reader.reset();
        chosen->reader = std::make_unique<EntryReader>(package_, handle.entry_, entries_[handle.entry_], cache_);
        chosen->holder = &handle;
        chosen->busy = true;
        handle.reader_ = chosen;
        return *chosen;
    }
}

void EntryFiles::Give(Reader& reader) {
    reader.busy = false;
    reader.lastUse = ++clock_;
    idle_.notify_all();
}

void EntryFiles::QueueReadAhead(Reader& reader, std::uint64_t to) {
    reader.aheadTo = to;
    if (reader.queued) return;
    reader.queued = true;
    queue_.push_back(&reader);
    if (workers_.size() < readers_.size()) workers_.emplace_back([this] { ReadAhead(); });
    work_.notify_one();
}

// Inflates one piece at a time of a reader that waits for it, and queues it again while there is more
// to do and no read of its file waits for it. A failure met is kept by the reader for the read that
// reaches it.
void EntryFiles::ReadAhead() {
    std::unique_lock guard(lock_);
    while (true) {
        work_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Reader& reader = *queue_.front();
        queue_.pop_front();
        if (!reader.queued || reader.busy || reader.holder == nullptr) continue;
        reader.queued = false;
        reader.busy = true;
        const std::uint64_t to = reader.aheadTo;
        guard.unlock();
        bool more = false;
        try {
            more = reader.reader->ReadAhead(to);
        } catch (...) {
            more = false;  // the read that reaches the same place meets it again, and reports it
        }
        guard.lock();
        Give(reader);
        if (more && reader.waiting == 0 && reader.holder != nullptr && !reader.queued) {
            reader.queued = true;
            queue_.push_back(&reader);
        }
    }
}

void EntryFiles::Release(Handle& handle) {
    std::unique_lock guard(lock_);
    while (Reader* reader = handle.reader_) {
        if (reader->busy) {
            idle_.wait(guard);
            continue;
        }
        reader->holder = nullptr;
        reader->queued = false;
        reader->reader.reset();
        handle.reader_ = nullptr;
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
