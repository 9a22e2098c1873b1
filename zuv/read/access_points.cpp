#include "zuv/read/access_points_internal.h"

#include <algorithm>
#include <cstring>

#include "zuv/read/range_check.h"

namespace zuv {

namespace {
// Output is made in pieces of at most this much: a failure is known to lie within the piece that met
// it, so the bytes before that piece still read.
constexpr std::size_t OutputPiece = std::size_t{128} * 1024;
}  // namespace

std::optional<AccessPointCache::Point> AccessPointCache::Nearest(std::uint32_t entry, Decoder decoder, std::uint64_t output) {
    std::lock_guard guard(lock_);
    auto after = points_.upper_bound(Key{entry, decoder, output});
    if (after == points_.begin()) return std::nullopt;
    auto found = std::prev(after);
    if (std::get<0>(found->first) != entry || std::get<1>(found->first) != decoder) return std::nullopt;
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return found->second.point;
}

bool AccessPointCache::Has(std::uint32_t entry, Decoder decoder, std::uint64_t output) {
    std::lock_guard guard(lock_);
    return points_.contains(Key{entry, decoder, output});
}

void AccessPointCache::Add(std::uint32_t entry, Point point) {
    std::lock_guard guard(lock_);
    const std::size_t size = point.memoryBytes();
    if (size > capacity_) return;
    const Key key{entry, point.fast ? Decoder::Fast : Decoder::Zlib, point.output};
    if (points_.contains(key)) return;
    while (bytes_ + size > capacity_) {
        auto oldest = points_.find(uses_.back());
        bytes_ -= oldest->second.point.memoryBytes();
        points_.erase(oldest);
        uses_.pop_back();
    }
    uses_.push_front(key);
    points_.emplace(key, Held{std::move(point), uses_.begin()});
    bytes_ += size;
}

std::uint64_t AccessPointCache::SpacingFor(std::uint64_t size) const noexcept {
    constexpr std::uint64_t Unit = std::uint64_t{64} << 10;
    const std::uint64_t points = std::max<std::uint64_t>(1, capacity_ / TypicalAccessPointBytes);
    const std::uint64_t spread = (size / points + Unit - 1) / Unit * Unit;
    return std::max(AccessPointSpacing, spread);
}

std::size_t AccessPointCache::memoryBytes() {
    std::lock_guard guard(lock_);
    return bytes_;
}

std::size_t AccessPointCache::pointCount() {
    std::lock_guard guard(lock_);
    return points_.size();
}

// One decoder on its way through the stored file, with the latest output it made: reads that come a
// little out of order (the kernel reads ahead on several threads) are served from there instead of
// starting over.
struct EntryReader::Cursor {
    // One of the two.
    std::unique_ptr<FastInflateStream> fast;
    std::unique_ptr<InflateStream> zlib;
    std::uint64_t begin = 0;     // the output where it started
    std::uint64_t output = 0;    // bytes made so far
    std::uint64_t consumed = 0;  // stored bytes handed to the decoder
    // Output byte n at n % ringSize, for the latest ones it made; left unset until made.
    std::unique_ptr<std::byte[]> recent;
    std::size_t ringSize = 0;

    std::uint64_t oldest() const noexcept {
        return std::max(begin, output - std::min<std::uint64_t>(output, ringSize));
    }
};

EntryReader::EntryReader(const InputFile& package, std::uint32_t index, const EntryRow& entry, AccessPointCache& cache)
    : package_(package),
      index_(index),
      start_(entry.Offset),
      compressedSize_(entry.CompressedSize),
      size_(entry.HasData() ? entry.Size : 0),
      cache_(cache),
      keepsPoints_(size_ >= AccessPointMinimumSize),
      spacing_(cache.SpacingFor(size_)),
      zlibOnly_(!FastInflateAvailable()) {}

EntryReader::~EntryReader() = default;

std::size_t EntryReader::Read(std::uint64_t offset, std::span<std::byte> out) {
    if (offset >= size_) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
    // A piece of the latest output kept is made whole before it is copied.
    const std::size_t piece = static_cast<std::size_t>(keptBytes());
    for (std::size_t done = 0; done < count; done += piece) {
        ReadPiece(offset + done, out.subspan(done, std::min(piece, count - done)));
    }
    return count;
}

void EntryReader::ReadPiece(std::uint64_t offset, std::span<std::byte> out) {
    const std::uint64_t end = offset + out.size();
    if (failure_ && end > failedAt_) throw *failure_;
    try {
        if (!cursor_) {
            // All stored bytes must be there before any is decoded, as when unpacking reads them whole.
            static_cast<void>(AsSigned32(static_cast<std::uint32_t>(start_)));
            if (start_ + compressedSize_ > package_.size()) throw StreamReadError();
        }
        try {
            StartAt(offset);
            AdvanceTo(end);
        } catch (const FastInflateUndecided&) {
            // zlib decides this entry, from its start; the bytes the fast decoder gave are zlib's too.
            zlibOnly_ = true;
            cursor_.reset();
            StartAt(offset);
            AdvanceTo(end);
        }
    } catch (const Error& failure) {
        const std::uint64_t whole = cursor_ ? cursor_->output : 0;
        failedAt_ = failure_ ? std::min(failedAt_, whole) : whole;
        failure_ = failure;
        cursor_.reset();
        throw;
    }
    Copy(offset, out);
}

bool EntryReader::ReadAhead(std::uint64_t limit) {
    if (!cursor_ || failure_) return false;
    const std::uint64_t end = std::min({limit, size_, cursor_->output + OutputPiece});
    if (end <= cursor_->output) return false;
    try {
        AdvanceTo(end);
    } catch (const FastInflateUndecided&) {
        zlibOnly_ = true;  // the next read starts zlib
        cursor_.reset();
        return false;
    } catch (const Error& failure) {
        failedAt_ = cursor_->output;
        failure_ = failure;
        cursor_.reset();
        return false;
    }
    return cursor_->output < std::min(limit, size_);
}

void EntryReader::StartAt(std::uint64_t offset) {
    std::optional<AccessPointCache::Point> point;
    if (keepsPoints_) point = cache_.Nearest(index_, decoder(), offset);
    const bool cursorServes = cursor_ && cursor_->oldest() <= offset;
    if (cursorServes && (!point || point->output <= cursor_->output)) return;

    auto cursor = std::make_unique<Cursor>();
    cursor->ringSize = static_cast<std::size_t>(keptBytes());
    Cursor* const c = cursor.get();
    InflateStream::Source source = [this, c](std::span<std::byte> buffer) -> std::size_t {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::min(buffer.size(), InflateInputPiece), compressedSize_ - c->consumed));
        if (want == 0) return 0;
        std::size_t got;
        try {
            got = package_.ReadAt(start_ + c->consumed, buffer.first(want));
        } catch (const Error&) {
            throw StreamReadError();  // the stored bytes cannot be had: the copy comes up short
        }
        if (got != want) throw StreamReadError();
        c->consumed += got;
        return got;
    };

    if (point) {
        // The decoder's input in hand when the point was taken: the end of the last piece it was given.
        std::vector<std::byte> unread(point->unreadInput());
        const std::uint64_t from = start_ + point->consumed - unread.size();
        try {
            if (package_.ReadAt(from, unread) != unread.size()) throw StreamReadError();
        } catch (const Error&) {
            throw StreamReadError();
        }
        cursor->begin = point->output;
        cursor->output = point->output;
        cursor->consumed = point->consumed;
        if (point->fast) {
            cursor->fast = std::make_unique<FastInflateStream>(std::move(source), *point->fast, unread);
        } else {
            cursor->zlib = std::make_unique<InflateStream>(std::move(source), *point->zlib, unread);
        }
    } else if (!zlibOnly_) {
        cursor->fast = std::make_unique<FastInflateStream>(std::move(source));
    } else {
        cursor->zlib = std::make_unique<InflateStream>(std::move(source));
    }
    // The memory of the decoder it replaces serves again: a read at random starts a decoder each time.
    cursor->recent = cursor_ ? std::move(cursor_->recent) : std::unique_ptr<std::byte[]>(new std::byte[cursor->ringSize]);
    cursor_ = std::move(cursor);
}

void EntryReader::AdvanceTo(std::uint64_t end) {
    Cursor& c = *cursor_;
    const std::uint64_t ring = c.ringSize;
    while (c.output < end) {
        // Never past the end asked for, which is never past Size; never across the ring's end, nor
        // across a point's place.
        const std::uint64_t at = c.output % ring;
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(
            {end - c.output, ring - at, OutputPiece, spacing_ - c.output % spacing_}));
        const std::span<std::byte> out(c.recent.get() + at, piece);
        if (c.fast) {
            c.fast->Read(out, c.output + piece == size_);
        } else if (c.zlib->Read(out) != piece) {
            throw StreamReadError();  // the stream ended before Size
        }
        c.output += piece;
        if (keepsPoints_ && c.output % spacing_ == 0 && c.output < size_ &&
            !cache_.Has(index_, decoder(), c.output)) {
            AccessPointCache::Point point{c.output, c.consumed, nullptr, nullptr};
            if (c.fast) {
                point.fast = c.fast->Take();
            } else {
                point.zlib = c.zlib->Take();
            }
            cache_.Add(index_, std::move(point));
        }
    }
}

void EntryReader::Copy(std::uint64_t offset, std::span<std::byte> out) const {
    const Cursor& c = *cursor_;
    const std::uint64_t ring = c.ringSize;
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = (offset + done) % ring;
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(out.size() - done, ring - at));
        std::memcpy(out.data() + done, c.recent.get() + at, piece);
        done += piece;
    }
}

}  // namespace zuv
