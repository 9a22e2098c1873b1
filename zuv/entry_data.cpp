/*
 * Inflates one entry by feeding an InflateStream from positioned reads of the package and draining
 * it into bounded output pieces. The input callback stops at CompressedSize, so the decoder never
 * sees bytes past the entry's stored data. The output loop asks for exactly Size bytes, so a
 * longer stream is cut there. A short read on either side becomes a StreamReadError.
 */
#include "zuv/entry_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "zuv/errors.h"
#include "zuv/inflate_stream.h"
#include "zuv/range_check.h"

namespace zuv {

namespace {
// The upper bound of each buffer handed to the sink (256 KiB), which keeps memory fixed for any
// entry size.
constexpr std::size_t OutputPiece = std::size_t{256} * 1024;
}  // namespace

void InflateEntry(const InputFile& package, const PackageEntry& entry, const ByteSink& sink) {
    const std::uint64_t offset = static_cast<std::uint64_t>(AsSigned32(entry.Offset));
    // All stored bytes must be there before any is decoded, as when they were read whole first.
    if (offset + entry.CompressedSize > package.size()) throw StreamReadError();

    std::uint64_t consumed = 0;
    InflateStream stream([&](std::span<std::byte> buffer) -> std::size_t {
        std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::min(buffer.size(), InflateInputPiece), entry.CompressedSize - consumed));
        // Once all CompressedSize bytes are consumed, the callback reads nothing more and reports
        // 0.
        if (want == 0) return 0;
        std::size_t got;
        try {
            got = package.ReadAt(offset + consumed, buffer.first(want));
        } catch (const Error&) {
            throw StreamReadError();  // the stored bytes cannot be had: the copy comes up short
        }
        // A short read counts as a failure, because the whole range was already checked to lie
        // inside the package.
        if (got != want) throw StreamReadError();
        consumed += got;
        return got;
    });

    // The buffer is the smaller of 256 KiB and Size: a 10-byte entry gets a 10-byte buffer, and
    // Size 0 gives an empty one that the loop never uses.
    std::vector<std::byte> piece(std::min<std::size_t>(OutputPiece, entry.Size));
    std::uint64_t remaining = entry.Size;
    while (remaining > 0) {
        std::span<std::byte> out(piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), remaining)));
        std::size_t got = stream.Read(out);
        // A stream that ends before Size bytes is a read error.
        if (got != out.size()) throw StreamReadError();
        if (sink) sink(out);
        remaining -= got;
    }
}

}  // namespace zuv
