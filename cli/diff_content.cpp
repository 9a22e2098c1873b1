#include "cli/diff_content.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "zuv/read/entry_data_internal.h"

namespace zuv::cli {

namespace {

constexpr std::uint64_t FirstOffsetOutOfRange = std::uint64_t{1} << 31;

}  // namespace

std::span<const std::byte> StoredWindow::Get(std::uint64_t offset, std::size_t length) {
    if (offset < start_ || offset + length > start_ + filled_) {
        filled_ = 0;  // until the read below succeeds
        filled_ = file_->ReadAt(offset, bytes_);
        start_ = offset;
    }
    const std::size_t from = static_cast<std::size_t>(offset - start_);
    return std::span<const std::byte>(bytes_).subspan(from, std::min(length, filled_ - from));
}

bool StoredBytesComparer::Equal(const EntryRow& oldEntry, const EntryRow& newEntry) noexcept {
    if (oldEntry.CompressedSize != newEntry.CompressedSize) return false;
    if (oldEntry.Offset >= FirstOffsetOutOfRange || newEntry.Offset >= FirstOffsetOutOfRange) return false;
    std::uint64_t done = 0;
    try {
        while (done < oldEntry.CompressedSize) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(StoredWindow::Size, oldEntry.CompressedSize - done));
            const std::span<const std::byte> a = old_.Get(oldEntry.Offset + done, want);
            const std::span<const std::byte> b = new_.Get(newEntry.Offset + done, want);
            if (a.size() != want || b.size() != want || std::memcmp(a.data(), b.data(), want) != 0) return false;
            done += want;
        }
    } catch (const Error&) {
        return false;
    }
    return true;
}

namespace {

// The new entry's bytes, inflated on a thread of their own, handed to the comparison of the old one's
// through a bounded buffer.
class Channel {
public:
    // The producer's side. False once the consumer has stopped looking: the rest is inflated unseen.
    void Put(std::span<const std::byte> bytes) {
        std::unique_lock lock(mutex_);
        while (!bytes.empty()) {
            changed_.wait(lock, [&] { return discarding_ || buffered_.size() < Capacity; });
            if (discarding_) return;
            const std::size_t room = Capacity - buffered_.size();
            const std::size_t take = std::min(room, bytes.size());
            buffered_.insert(buffered_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
            bytes = bytes.subspan(take);
            changed_.notify_all();
        }
    }
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    // The consumer's side: whether the next bytes equal `bytes`. False as soon as they differ or the
    // producer has ended before.
    bool Matches(std::span<const std::byte> bytes) {
        std::unique_lock lock(mutex_);
        while (!bytes.empty()) {
            changed_.wait(lock, [&] { return closed_ || !buffered_.empty(); });
            if (buffered_.empty()) return false;
            const std::size_t take = std::min(buffered_.size(), bytes.size());
            if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take), buffered_.begin())) {
                return false;
            }
            buffered_.erase(buffered_.begin(), buffered_.begin() + static_cast<std::ptrdiff_t>(take));
            bytes = bytes.subspan(take);
            changed_.notify_all();
        }
        return true;
    }
    void Discard() {
        std::lock_guard lock(mutex_);
        discarding_ = true;
        buffered_.clear();
        changed_.notify_all();
    }

private:
    static constexpr std::size_t Capacity = std::size_t{1} << 18;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::byte> buffered_;
    bool closed_ = false;
    bool discarding_ = false;
};

}  // namespace

ContentComparison CompareInflated(const InputFile& oldPackage, const PackageEntry& oldEntry,
                                  const InputFile& newPackage, const PackageEntry& newEntry) {
    ContentComparison result;
    Channel channel;
    std::thread producer([&] {
        try {
            InflateEntry(newPackage, newEntry, [&](std::span<const std::byte> bytes) {
                channel.Put(bytes);
                return true;
            });
        } catch (const Error& failure) {
            result.newFailure = failure;
        }
        channel.Close();
    });
    bool same = true;
    try {
        InflateEntry(oldPackage, oldEntry, [&](std::span<const std::byte> bytes) {
            if (same && !channel.Matches(bytes)) {
                same = false;
                channel.Discard();
            }
            return true;
        });
    } catch (const Error& failure) {
        result.oldFailure = failure;
    }
    channel.Discard();
    producer.join();
    result.same = same && !result.oldFailure && !result.newFailure;
    return result;
}

}  // namespace zuv::cli
