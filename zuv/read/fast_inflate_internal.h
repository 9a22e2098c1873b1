// A faster inflate for stored files, which decides only what it can decide exactly as zlib does.
//
// zlib is the reference: every outcome of InflateEntry is zlib's. The fast decoder carries an entry
// only when its stream is a plain zlib stream (32 KiB window, no preset dictionary) that ends, trailer
// compared and matching, after exactly Size bytes within CompressedSize: on such a stream every correct
// inflate gives the same bytes and zlib succeeds too. Anything else (damage, a stream shorter or longer
// than Size, a missing or wrong trailer, data cut short, a read failure) is left undecided, and zlib
// decides it from the start of the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "zuv/read/entry_data_internal.h"
#include "zuv/read/inflate_stream_internal.h"

namespace zuv {

// Whether this build has the fast decoder.
bool FastInflateAvailable() noexcept;

struct FastInflateResult {
    // The outcome when the fast decoder decided the entry; nullopt when zlib must.
    std::optional<InflateOutcome> outcome;
    // Bytes already handed to the sink, the first bytes of the entry in order: zlib's, on any stream
    // where zlib gets that far.
    std::uint64_t delivered = 0;
};

// Requires an entry with data whose stored bytes lie within the package (InflateEntry checks both).
FastInflateResult FastInflate(const InputFile& package, const PackageEntry& entry, const ByteSink& sink);

// Thrown by FastInflateStream where it cannot decide exactly as zlib would: zlib must, from the start.
struct FastInflateUndecided {};

// The fast decoder as a stream read forward, to be kept at any output position and resumed there
// (access_points_internal.h). It decides only a stream that ends, trailer compared and matching, after exactly
// Size bytes; anything else throws FastInflateUndecided. Only where FastInflateAvailable().
class FastInflateStream {
public:
    using Source = InflateStream::Source;

    // The decoder at one output position: its whole state with the window, without the input in hand,
    // which is the last unreadInput() bytes of the pieces the source had handed out.
    class Snapshot {
    public:
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        ~Snapshot();
        std::size_t unreadInput() const noexcept;
        std::size_t memoryBytes() const noexcept;

    private:
        friend class FastInflateStream;
        Snapshot();
        struct Copy;
        std::unique_ptr<Copy> copy_;
    };

    // Reads the stream's header from the source's first piece: undecided unless it is a plain one.
    explicit FastInflateStream(Source source);
    FastInflateStream(Source source, const Snapshot& snapshot, std::span<const std::byte> unread);
    ~FastInflateStream();
    FastInflateStream(const FastInflateStream&) = delete;
    FastInflateStream& operator=(const FastInflateStream&) = delete;

    // Produces exactly out.size() bytes. With `last`, they are the last of Size, and the stream must end
    // right after them with a matching trailer.
    void Read(std::span<std::byte> out, bool last);

    std::unique_ptr<Snapshot> Take() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zuv
