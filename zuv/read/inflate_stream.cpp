#include "zuv/read/inflate_stream_internal.h"

#include <zlib.h>

#include <array>
#include <climits>
#include <cstring>
#include <utility>

#include "zuv/common/errors.h"

namespace zuv {

struct InflateStream::State {
    Source source;
    z_stream z{};
    // Left uninitialised: inflate reads only what the source has put there. Zeroing 64 KiB for every
    // stored file cost more than inflating a small one.
    std::array<Bytef, InflateInputPiece> input;
    bool ended = false;
    bool checksumFailed = false;
};

// Default-initialised (new State, not make_unique's value-initialisation), so that `input` stays unset.
InflateStream::InflateStream(Source source) : state_(new State) {
    state_->source = std::move(source);
    // Default window bits: a zlib header and trailer, windows of up to 32 KiB.
    if (inflateInit(&state_->z) != Z_OK) throw InflateError();
}

InflateStream::~InflateStream() { inflateEnd(&state_->z); }

// zlib's own copy of a decoder (inflateCopy): its state and window, nothing of the input.
struct InflateStream::Snapshot::Copy {
    z_stream z{};
    std::size_t unreadInput = 0;
    ~Copy() { inflateEnd(&z); }
};

InflateStream::Snapshot::Snapshot() : copy_(std::make_unique<Copy>()) {}
InflateStream::Snapshot::~Snapshot() = default;
std::size_t InflateStream::Snapshot::unreadInput() const noexcept { return copy_->unreadInput; }

std::unique_ptr<InflateStream::Snapshot> InflateStream::Take() const {
    std::unique_ptr<Snapshot> snapshot(new Snapshot);
    // inflateCopy takes a non-const source but only reads it.
    if (inflateCopy(&snapshot->copy_->z, const_cast<z_stream*>(&state_->z)) != Z_OK) throw InflateError();
    snapshot->copy_->unreadInput = state_->z.avail_in;
    return snapshot;
}

InflateStream::InflateStream(Source source, const Snapshot& snapshot, std::span<const std::byte> unread)
    : state_(new State) {
    state_->source = std::move(source);
    if (unread.size() != snapshot.unreadInput() || unread.size() > state_->input.size()) throw InflateError();
    if (inflateCopy(&state_->z, &snapshot.copy_->z) != Z_OK) throw InflateError();
    // An empty span may have no data at all, which memcpy must not be given.
    if (!unread.empty()) std::memcpy(state_->input.data(), unread.data(), unread.size());
    state_->z.next_in = state_->input.data();
    state_->z.avail_in = static_cast<uInt>(unread.size());
}

std::size_t InflateStream::Read(std::span<std::byte> out) {
    State& s = *state_;
    z_stream& z = s.z;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    while (z.avail_out > 0 && !s.ended) {
        if (z.avail_in == 0) {
            std::size_t got = s.source(std::as_writable_bytes(std::span(s.input)));
            if (got == 0) break;
            z.next_in = s.input.data();
            z.avail_in = static_cast<uInt>(got);
        }
        int result = inflate(&z, Z_NO_FLUSH);
        // A preset dictionary is no part of the format; without one inflate could never go on.
        if (result < 0 || result == Z_NEED_DICT) {
            s.checksumFailed = result == Z_DATA_ERROR && z.msg != nullptr && std::strcmp(z.msg, "incorrect data check") == 0;
            throw InflateError();
        }
        if (result == Z_STREAM_END) s.ended = true;
    }
    return out.size() - z.avail_out;
}

bool InflateStream::Ended() const noexcept { return state_->ended; }
bool InflateStream::ChecksumFailed() const noexcept { return state_->checksumFailed; }

}  // namespace zuv
