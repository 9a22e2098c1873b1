#include "mount/entry_files.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace zuv::mount {

namespace {

// The ring of a streamed file, and the most that the stream inflates into it at a time: pieces small
// enough that a read waits little for the one under way, large enough to keep the decoder busy.
constexpr std::size_t RingBytes = std::size_t{4} << 20;
constexpr std::size_t StreamPiece = std::size_t{256} << 10;
constexpr std::chrono::microseconds AwakeWait{2000};

}  // namespace

EntryFiles::EntryFiles(InputFile package, const EntryTable& entries, std::size_t cacheBytes, FailureReport report)
    : package_(std::move(package)), entries_(entries), cache_(cacheBytes), report_(std::move(report)) {}

EntryFiles::Handle::Handle(EntryFiles& files, std::uint32_t entry)
    : files_(files),
      entry_(entry),
      reader_(files.package_, entry, files.entries_[entry], files.cache_),
      size_(reader_.size()),
      streams_(size_ >= AccessPointMinimumSize) {}

EntryFiles::Handle::~Handle() {
    {
        std::lock_guard guard(lock_);
        closing_ = true;
    }
    wanted_.notify_one();
    if (streamer_.joinable()) streamer_.join();
}

std::size_t EntryFiles::Handle::Read(std::uint64_t offset, std::span<std::byte> out) {
    if (!streams_ || offset >= size_ || out.empty()) return ReadFromReader(offset, out);
    out = out.first(static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset)));
    bool continues = false;
    std::uint64_t generation = 0;
    {
        std::unique_lock guard(lock_);
        if (ReadStreamed(guard, offset, out)) return out.size();
        continues = offset == readTo_;
        // The reader goes elsewhere: what the stream would make next is no longer on its way.
        if (streaming_) {
            streaming_ = false;
            ++generation_;
            Changed();
        }
        generation = generation_;
    }
    const std::size_t count = ReadFromReader(offset, out);
    std::lock_guard guard(lock_);
    // Where another read has started a stream meanwhile, that stream stands.
    if (generation != generation_) return count;
    readTo_ = offset + count;
    if (continues && count > 0 && readTo_ < size_) {
        // The ring and the thread come with the first stream: a file read only at random needs neither.
        if (!ring_) {
            ring_ = std::make_unique_for_overwrite<std::byte[]>(RingBytes);
            streamer_ = std::thread([this] { Stream(); });
        }
        ++generation_;
        ringStart_ = ringEnd_ = readTo_;
        streaming_ = true;
        Changed();
        wanted_.notify_one();
    }
    return count;
}

std::size_t EntryFiles::Handle::ReadFromReader(std::uint64_t offset, std::span<std::byte> out) {
    std::lock_guard guard(readerLock_);
    try {
        return reader_.Read(offset, out);
    } catch (const Error& failure) {
        files_.Report(entry_, failure);
        throw;
    }
}

bool EntryFiles::Handle::ReadStreamed(std::unique_lock<std::mutex>& guard, std::uint64_t offset,
                                      std::span<std::byte> out) {
    const std::uint64_t half = RingBytes / 2;
    if (!streaming_ || out.size() > half || offset < ringStart_ || offset > std::max(readTo_, ringEnd_) + half) {
        return false;
    }
    const std::uint64_t end = offset + out.size();
    if (end > readTo_) {
        readTo_ = end;
        wanted_.notify_one();
    }
    const std::uint64_t generation = generation_;
    const auto ready = [&] { return ringEnd_ >= end && offset >= ringStart_; };
    const auto stopped = [&] { return !streaming_ || generation_ != generation || offset < ringStart_; };
    // The piece under way is most often done within a fraction of a millisecond: a read waits for it
    // awake first, since waking a thread that sleeps costs the stream more than that.
    const auto awakeUntil = std::chrono::steady_clock::now() + AwakeWait;
    while (!ready() && !stopped()) {
        const std::uint64_t seen = changes_.load(std::memory_order_acquire);
        guard.unlock();
        bool changed = false;
        while (!changed && std::chrono::steady_clock::now() < awakeUntil) {
            std::this_thread::yield();
            changed = changes_.load(std::memory_order_acquire) != seen;
        }
        guard.lock();
        if (!changed) {
            ++sleepers_;
            made_.wait(guard, [&] { return ready() || stopped(); });
            --sleepers_;
        }
    }
    if (!ready()) return false;
    CopyFromRing(offset, out);
    return true;
}

void EntryFiles::Handle::Changed() {
    changes_.fetch_add(1, std::memory_order_release);
    if (sleepers_ > 0) made_.notify_all();
}

void EntryFiles::Handle::CopyFromRing(std::uint64_t offset, std::span<std::byte> out) const {
    const std::size_t at = static_cast<std::size_t>(offset % RingBytes);
    const std::size_t first = std::min(out.size(), RingBytes - at);
    std::memcpy(out.data(), ring_.get() + at, first);
    std::memcpy(out.data() + first, ring_.get(), out.size() - first);
}

// Inflates a piece at a time into the ring, up to half a ring past the latest read, with the ring's
// lock let go meanwhile: the bytes written lie outside what the ring holds, so reads of those it holds
// go on. A piece made for a stream that was started anew meanwhile is dropped. A failure stops the
// stream; the read that reaches it meets it again from the reader, which reports it.
void EntryFiles::Handle::Stream() {
    std::unique_lock guard(lock_);
    const auto limit = [&] { return std::min(size_, readTo_ + RingBytes / 2); };
    while (true) {
        wanted_.wait(guard, [&] { return closing_ || (streaming_ && ringEnd_ < limit()); });
        if (closing_) return;
        const std::uint64_t at = ringEnd_;
        const std::uint64_t generation = generation_;
        const std::size_t place = static_cast<std::size_t>(at % RingBytes);
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>({StreamPiece, RingBytes - place, limit() - at}));
        if (at + count > ringStart_ + RingBytes) {
            ringStart_ = at + count - RingBytes;
            Changed();
        }
        guard.unlock();
        std::size_t made = 0;
        bool failed = false;
        {
            std::lock_guard reading(readerLock_);
            try {
                made = reader_.Read(at, std::span(ring_.get() + place, count));
            } catch (...) {
                failed = true;
            }
        }
        guard.lock();
        if (generation != generation_) continue;
        if (failed || made == 0) {
            streaming_ = false;
        } else {
            ringEnd_ = at + made;
        }
        Changed();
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
