#include "mount/entry_files.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zuv::mount {

// One reader of the pool, with the stored file that it holds. `busy` while a read or a piece of
// read-ahead uses it, outside the pool's lock; everything else is the lock's.
struct EntryFiles::Reader {
    std::unique_ptr<EntryReader> reader;  // set while it holds a file
    std::uint32_t entry = 0;
    bool busy = false;
    bool queued = false;        // for read-ahead
    int waiting = 0;            // reads of its file waiting for it, which go before read-ahead
    std::uint64_t aheadTo = 0;  // how far read-ahead goes
    std::uint64_t readTo = 0;   // the end of the latest read served
    bool readBefore = false;
    std::uint64_t lastUse = 0;
};

std::size_t EntryFiles::ReaderBytes() noexcept {
    // The latest output that a reader keeps, and its decoder's state and input.
    return static_cast<std::size_t>(AccessPointSpacing) + (std::size_t{256} << 10);
}

namespace {

constexpr std::chrono::microseconds AwakeWait{1000};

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

std::size_t EntryFiles::Read(std::uint32_t entry, std::uint64_t offset, std::span<std::byte> out) {
    const EntryRow row = entries_[entry];
    const std::uint64_t size = row.HasData() ? row.Size : 0;
    if (offset >= size || out.empty()) return 0;
    std::unique_lock guard(lock_);
    Reader& reader = Take(entry, guard);
    guard.unlock();
    std::size_t count = 0;
    try {
        count = reader.reader->Read(offset, out);
    } catch (const Error& failure) {
        guard.lock();
        Give(reader);
        guard.unlock();
        Report(entry, failure);
        throw;
    } catch (...) {
        guard.lock();
        Give(reader);
        throw;
    }
    guard.lock();
    const bool continues = reader.readBefore && offset == reader.readTo;
    reader.readBefore = true;
    reader.readTo = offset + count;
    Give(reader);
    if (size >= AccessPointMinimumSize && continues && count > 0 && reader.readTo < size) {
        QueueReadAhead(reader, reader.readTo + reader.reader->readAheadReach());
    }
    return count;
}

EntryFiles::Reader& EntryFiles::Take(std::uint32_t entry, std::unique_lock<std::mutex>& guard) {
    while (true) {
        Reader* chosen = nullptr;
        Reader* own = nullptr;
        for (const std::unique_ptr<Reader>& reader : readers_) {
            if (reader->reader && reader->entry == entry) {
                own = reader.get();
                break;
            }
            if (reader->busy) continue;
            if (!reader->reader) {
                if (chosen == nullptr || chosen->reader) chosen = reader.get();
            } else if (chosen == nullptr || (chosen->reader && reader->lastUse < chosen->lastUse)) {
                chosen = reader.get();
            }
        }
        if (own != nullptr) {
            if (!own->busy) {
                own->busy = true;
                return *own;
            }
            ++own->waiting;
            // A piece of read-ahead under way is most often done within a fraction of a millisecond:
            // the read waits for it awake first, since waking a thread that sleeps costs more.
            const auto ready = [&] { return !own->busy || !own->reader || own->entry != entry; };
            const auto awakeUntil = std::chrono::steady_clock::now() + AwakeWait;
            while (!ready() && std::chrono::steady_clock::now() < awakeUntil) {
                guard.unlock();
                std::this_thread::yield();
                guard.lock();
            }
            idle_.wait(guard, ready);
            --own->waiting;
            continue;
        }
        if (chosen == nullptr) {
            idle_.wait(guard);
            continue;
        }
        chosen->queued = false;
        chosen->readBefore = false;
        chosen->readTo = 0;
        // The reader it replaces goes, with its memory, before the new one is made; where making it
        // fails, the place stays free.
        chosen->reader.reset();
        chosen->reader = std::make_unique<EntryReader>(package_, entry, entries_[entry], cache_);
        chosen->entry = entry;
        chosen->busy = true;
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
        if (!reader.queued || reader.busy || !reader.reader) continue;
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
        if (more && reader.waiting == 0 && reader.reader && !reader.queued) {
            reader.queued = true;
            queue_.push_back(&reader);
        }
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
