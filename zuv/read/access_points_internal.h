// Reading a stored file at any offset, fast.
//
// As a stored file is inflated, the decoder is kept at every AccessPointSpacing bytes of output: an
// access point, a place in the stream with the 32 KiB window of output before it. A later read resumes
// at the nearest point before it instead of inflating again from the start. Points are kept for files
// of AccessPointMinimumSize and more, in one cache of bounded total memory shared by every file.
//
// The bytes read are those that unpacking writes, and a read that reaches a failure throws the failure
// that unpacking meets for that entry, with its text: a resumed decoder is a copy of the one that went
// on, and the decoder is never asked for a byte past Size, so the outcome (the trailer compared or not)
// is InflateEntry's.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "zuv/common/errors.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/read/entry_table.h"
#include "zuv/read/fast_inflate_internal.h"
#include "zuv/read/inflate_stream_internal.h"

namespace zuv {

inline constexpr std::uint64_t AccessPointMinimumSize = std::uint64_t{8} << 20;
// The closest that points lie, and the latest output that a reader keeps.
inline constexpr std::uint64_t AccessPointSpacing = std::uint64_t{1} << 20;
// What a point of the fast decoder holds, about: its state before the output buffer (21 KiB) and the
// window in use (32 KiB and a little more).
inline constexpr std::size_t TypicalAccessPointBytes = std::size_t{56} << 10;

// The access points of every stored file of one package, within `capacityBytes` in all; when a new
// point does not fit, the least recently used ones go. Safe to use from several threads.
class AccessPointCache {
public:
    // Which decoder a point resumes: the fast one, or zlib for the entries it leaves undecided.
    enum class Decoder : std::uint8_t { Fast, Zlib };

    struct Point {
        std::uint64_t output = 0;    // bytes of output before the point
        std::uint64_t consumed = 0;  // stored bytes the decoder had been handed, in whole pieces
        // One of the two, after the decoder.
        std::shared_ptr<const FastInflateStream::Snapshot> fast;
        std::shared_ptr<const InflateStream::Snapshot> zlib;

        std::size_t unreadInput() const noexcept { return fast ? fast->unreadInput() : zlib->unreadInput(); }
        std::size_t memoryBytes() const noexcept {
            return fast ? fast->memoryBytes() : InflateStream::Snapshot::MemoryBytes;
        }
    };

    explicit AccessPointCache(std::size_t capacityBytes) : capacity_(capacityBytes) {}

    // The spacing of the points of a file of `size` bytes: as many points as the whole cache holds
    // spread over the file (one every size / (capacity / TypicalAccessPointBytes) bytes, in whole
    // 64 KiB), and never closer than AccessPointSpacing. A read at random then inflates half that
    // spacing on average, with the file's points all kept while it is the only one read.
    std::uint64_t SpacingFor(std::uint64_t size) const noexcept;

    // The point of `entry` for `decoder` nearest before or at `output`, or nullopt.
    std::optional<Point> Nearest(std::uint32_t entry, Decoder decoder, std::uint64_t output);
    bool Has(std::uint32_t entry, Decoder decoder, std::uint64_t output);
    void Add(std::uint32_t entry, Point point);

    std::size_t capacity() const noexcept { return capacity_; }
    std::size_t memoryBytes();
    std::size_t pointCount();

private:
    using Key = std::tuple<std::uint32_t, Decoder, std::uint64_t>;
    struct Held {
        Point point;
        std::list<Key>::iterator use;
    };

    std::mutex lock_;
    std::size_t capacity_;
    std::map<Key, Held> points_;
    std::size_t bytes_ = 0;
    std::list<Key> uses_;  // the most recently used first
};

// One stored file of a package, read at any offset. Not safe for several threads at once: each reader
// is one decoder.
class EntryReader {
public:
    // `package` and `cache` must outlive the reader; `index` names the entry in the cache.
    EntryReader(const InputFile& package, std::uint32_t index, const EntryRow& entry, AccessPointCache& cache);
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // The file's length: Size, or 0 for an entry without data, which unpacking makes an empty file.
    std::uint64_t size() const noexcept { return size_; }

    // Copies the bytes at `offset` into `out`, as many as fit before the end of the file, and returns
    // their count. Throws what unpacking throws for this entry when the bytes asked for reach it:
    // "Range check error" (Offset of 2^31 or more) and "Stream read error" (stored data past the end of
    // the package) for any read, as the stored data is checked whole first; "Error" and "Stream read
    // error" for damage and a stream that ends early, from where they lie on.
    std::size_t Read(std::uint64_t offset, std::span<std::byte> out);

    // Inflates a piece more past the last read, towards `limit`, so that a read that follows finds its
    // bytes made; true while there is more to do. Reads up to half the latest output kept behind the
    // last one still find their bytes. A failure met is kept for the read that reaches it.
    bool ReadAhead(std::uint64_t limit);
    // How far ahead ReadAhead may go past the end of the latest read.
    std::uint64_t readAheadReach() const noexcept { return keptBytes() / 2; }

private:
    struct Cursor;

    // The latest output a decoder keeps.
    std::uint64_t keptBytes() const noexcept { return std::min(size_, AccessPointSpacing); }
    void ReadPiece(std::uint64_t offset, std::span<std::byte> out);
    AccessPointCache::Decoder decoder() const noexcept {
        return zlibOnly_ ? AccessPointCache::Decoder::Zlib : AccessPointCache::Decoder::Fast;
    }
    void StartAt(std::uint64_t offset);
    void AdvanceTo(std::uint64_t end);
    void Copy(std::uint64_t offset, std::span<std::byte> out) const;

    const InputFile& package_;
    std::uint32_t index_;
    std::uint64_t start_;  // where the stored data lies in the package
    std::uint32_t compressedSize_;
    std::uint64_t size_;
    AccessPointCache& cache_;
    bool keepsPoints_;
    std::uint64_t spacing_;  // of the points
    // Set where the fast decoder cannot decide this entry as zlib would: zlib reads it from then on.
    bool zlibOnly_;
    std::unique_ptr<Cursor> cursor_;
    // The failure met, and the output before which every byte came out whole.
    std::optional<Error> failure_;
    std::uint64_t failedAt_ = 0;
};

}  // namespace zuv
