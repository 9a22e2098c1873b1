#include "zuv/read/fast_inflate_internal.h"

#if ZUV_HAVE_ISAL

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "zuv/common/errors.h"
#include "zuv/read/inflate_stream_internal.h"

namespace zuv {

namespace {

constexpr std::uint32_t FastInflateThreshold = 4096;
// Stored bytes are read in zlib's pieces, so that a read that fails is met where zlib meets it.
constexpr std::size_t InputPiece = InflateInputPiece;
constexpr std::size_t OutputPiece = std::size_t{256} * 1024;

// What one thread reuses from entry to entry: fresh memory for every stored file costs more than
// inflating a small one. Buffers are left uninitialised; only what the decoder wrote is read.
struct Workspace {
    inflate_state state;
    std::unique_ptr<std::uint8_t[]> input{new std::uint8_t[InputPiece]};
    std::unique_ptr<std::uint8_t[]> output{new std::uint8_t[OutputPiece]};
};

Workspace& ThreadWorkspace() {
    thread_local std::unique_ptr<Workspace> workspace{new Workspace};
    return *workspace;
}

// The two-byte zlib header that both decoders read alike: deflate with a 32 KiB window, a valid check
// value, no preset dictionary.
bool PlainZlibHeader(std::uint8_t cmf, std::uint8_t flg) {
    return cmf == 0x78 && (cmf * 256u + flg) % 31u == 0 && (flg & 0x20u) == 0;
}

}  // namespace

bool FastInflateAvailable() noexcept { return true; }

FastInflateResult FastInflate(const InputFile& package, const PackageEntry& entry, const ByteSink& sink) {
    FastInflateResult result;
    // Below a few KiB, setting the fast decoder up costs more than it saves.
    if (entry.CompressedSize < FastInflateThreshold) return result;
    Workspace& work = ThreadWorkspace();
    const std::uint64_t start = static_cast<std::uint32_t>(entry.Offset);
    std::uint64_t consumed = 0;  // stored bytes read so far

    // The next piece of stored bytes; 0 when they are used up. A read that fails or comes up short ends
    // the entry with "Stream read error" while bytes are still wanted, as it does with zlib; once all
    // Size bytes are out, zlib would read no further, so it decides.
    std::uint64_t remaining = entry.Size;
    const auto readMore = [&]() -> std::size_t {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(InputPiece, entry.CompressedSize - consumed));
        if (want == 0) return 0;
        std::size_t got = 0;
        try {
            got = package.ReadAt(start + consumed, std::as_writable_bytes(std::span(work.input.get(), want)));
        } catch (const Error&) {
            got = 0;
        }
        if (got != want) {
            if (remaining > 0) throw StreamReadError();
            return 0;
        }
        consumed += got;
        return got;
    };

    const std::size_t first = readMore();
    if (first < 2 || !PlainZlibHeader(work.input[0], work.input[1])) return result;

    inflate_state& s = work.state;
    isal_inflate_init(&s);
    // The header is checked above; the decoder reads the deflate data and compares the Adler-32 trailer.
    s.crc_flag = ISAL_ZLIB_NO_HDR_VER;
    s.next_in = work.input.get() + 2;
    s.avail_in = static_cast<std::uint32_t>(first - 2);

    while (true) {
        if (s.avail_in == 0) {
            const std::size_t got = readMore();
            if (got == 0) return result;
            s.next_in = work.input.get();
            s.avail_in = static_cast<std::uint32_t>(got);
        }
        // One byte of room past Size tells a stream that goes on from one that ends there.
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(OutputPiece, remaining + 1));
        s.next_out = work.output.get();
        s.avail_out = static_cast<std::uint32_t>(room);
        const std::uint32_t inBefore = s.avail_in;
        const int status = isal_inflate(&s);
        if (status < 0 || status == ISAL_NEED_DICT) return result;
        const std::size_t produced = room - s.avail_out;
        if (produced > remaining) return result;  // longer than Size: zlib cuts it
        if (produced > 0) {
            const bool goOn = !sink || sink(std::span<const std::byte>(
                                           reinterpret_cast<const std::byte*>(work.output.get()), produced));
            result.delivered += produced;
            remaining -= produced;
            if (!goOn) {
                result.outcome = InflateOutcome{.stopped = true, .damage = std::nullopt};
                return result;
            }
        }
        if (s.block_state == ISAL_BLOCK_FINISH) {
            // Ended with its trailer compared: decided when it gave exactly Size bytes.
            if (remaining == 0) result.outcome = InflateOutcome{};
            return result;
        }
        if (produced == 0 && s.avail_in == inBefore) return result;  // no progress: zlib decides
    }
}


// The decoder's state is one plain structure that holds its window too (isa-l keeps the history of
// earlier calls in it), so a copy of it resumes anywhere. Its output buffer past the bytes it holds is
// not needed: a copy takes the structure up to it and the bytes in use.
struct FastInflateStream::State {
    Source source;
    inflate_state s;
    std::unique_ptr<std::uint8_t[]> input{new std::uint8_t[InputPiece]};
};

struct FastInflateStream::Snapshot::Copy {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    std::size_t unreadInput = 0;
};

namespace {
constexpr std::size_t StateHead = offsetof(inflate_state, tmp_out_buffer);
}  // namespace

FastInflateStream::Snapshot::Snapshot() : copy_(std::make_unique<Copy>()) {}
FastInflateStream::Snapshot::~Snapshot() = default;
std::size_t FastInflateStream::Snapshot::unreadInput() const noexcept { return copy_->unreadInput; }
std::size_t FastInflateStream::Snapshot::memoryBytes() const noexcept { return copy_->size + sizeof(Copy); }

FastInflateStream::FastInflateStream(Source source) : state_(new State) {
    state_->source = std::move(source);
    const std::size_t first = state_->source(std::as_writable_bytes(std::span(state_->input.get(), InputPiece)));
    if (first < 2 || !PlainZlibHeader(state_->input[0], state_->input[1])) throw FastInflateUndecided{};
    inflate_state& s = state_->s;
    isal_inflate_init(&s);
    s.crc_flag = ISAL_ZLIB_NO_HDR_VER;
    s.next_in = state_->input.get() + 2;
    s.avail_in = static_cast<std::uint32_t>(first - 2);
}

FastInflateStream::FastInflateStream(Source source, const Snapshot& snapshot, std::span<const std::byte> unread)
    : state_(new State) {
    state_->source = std::move(source);
    if (unread.size() != snapshot.unreadInput() || unread.size() > InputPiece) throw FastInflateUndecided{};
    std::memcpy(&state_->s, snapshot.copy_->bytes.get(), snapshot.copy_->size);
    if (!unread.empty()) std::memcpy(state_->input.get(), unread.data(), unread.size());  // empty: maybe no data
    state_->s.next_in = state_->input.get();
    state_->s.avail_in = static_cast<std::uint32_t>(unread.size());
}

FastInflateStream::~FastInflateStream() = default;

std::unique_ptr<FastInflateStream::Snapshot> FastInflateStream::Take() const {
    const inflate_state& s = state_->s;
    std::unique_ptr<Snapshot> snapshot(new Snapshot);
    Snapshot::Copy& copy = *snapshot->copy_;
    const std::size_t held = static_cast<std::size_t>(std::max<std::int32_t>(s.tmp_out_valid, 0));
    copy.size = StateHead + std::min(held, sizeof s.tmp_out_buffer);
    copy.bytes.reset(new std::uint8_t[copy.size]);
    std::memcpy(copy.bytes.get(), &s, copy.size);
    copy.unreadInput = s.avail_in;
    return snapshot;
}

void FastInflateStream::Read(std::span<std::byte> out, bool last) {
    inflate_state& s = state_->s;
    std::size_t produced = 0;
    std::uint8_t probe = 0;  // one byte of room past Size tells a stream that goes on from one that ends
    while (true) {
        const bool probing = produced == out.size();
        if (probing && (!last || s.block_state == ISAL_BLOCK_FINISH)) {
            if (!last) return;
            break;
        }
        if (s.avail_in == 0) {
            const std::size_t got = state_->source(std::as_writable_bytes(std::span(state_->input.get(), InputPiece)));
            if (got == 0) throw FastInflateUndecided{};
            s.next_in = state_->input.get();
            s.avail_in = static_cast<std::uint32_t>(got);
        }
        const std::size_t room = probing ? 1 : out.size() - produced;
        s.next_out = probing ? &probe : reinterpret_cast<std::uint8_t*>(out.data() + produced);
        s.avail_out = static_cast<std::uint32_t>(room);
        const std::uint32_t inBefore = s.avail_in;
        const int status = isal_inflate(&s);
        if (status < 0 || status == ISAL_NEED_DICT) throw FastInflateUndecided{};
        const std::size_t made = room - s.avail_out;
        if (probing && made > 0) throw FastInflateUndecided{};  // longer than Size: zlib cuts it
        produced += made;
        // Ended before the bytes asked for, or before Size: zlib tells which failure.
        if (s.block_state == ISAL_BLOCK_FINISH && (produced < out.size() || !last)) throw FastInflateUndecided{};
        if (made == 0 && s.avail_in == inBefore) throw FastInflateUndecided{};  // no progress
    }
}

}  // namespace zuv

#else

namespace zuv {

bool FastInflateAvailable() noexcept { return false; }

FastInflateResult FastInflate(const InputFile&, const PackageEntry&, const ByteSink&) { return {}; }

// Never made where FastInflateAvailable() is false.
struct FastInflateStream::State {};
struct FastInflateStream::Snapshot::Copy {};
FastInflateStream::Snapshot::Snapshot() = default;
FastInflateStream::Snapshot::~Snapshot() = default;
std::size_t FastInflateStream::Snapshot::unreadInput() const noexcept { return 0; }
std::size_t FastInflateStream::Snapshot::memoryBytes() const noexcept { return 0; }
FastInflateStream::FastInflateStream(Source) { throw FastInflateUndecided{}; }
FastInflateStream::FastInflateStream(Source, const Snapshot&, std::span<const std::byte>) { throw FastInflateUndecided{}; }
FastInflateStream::~FastInflateStream() = default;
std::unique_ptr<FastInflateStream::Snapshot> FastInflateStream::Take() const { throw FastInflateUndecided{}; }
void FastInflateStream::Read(std::span<std::byte>, bool) { throw FastInflateUndecided{}; }

}  // namespace zuv

#endif
