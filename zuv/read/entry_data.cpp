#include "zuv/read/entry_data_internal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "zuv/common/errors.h"
#include "zuv/read/fast_inflate_internal.h"
#include "zuv/read/inflate_stream_internal.h"
#include "zuv/read/range_check.h"

namespace zuv {

namespace {
constexpr std::size_t OutputPiece = std::size_t{256} * 1024;

// What follows the Size bytes: nothing but the trailer, which inflate then compares, or damage.
std::optional<ToleratedDamage> InspectPastSize(InflateStream& stream) {
    if (stream.Ended()) return std::nullopt;
    std::array<std::byte, 4096> scratch;
    try {
        if (stream.Read(scratch) > 0) return ToleratedDamage::LongerThanSize;
        if (!stream.Ended()) return ToleratedDamage::ChecksumMissing;
    } catch (const Error& failure) {
        if (failure.kind() != ErrorKind::Inflate) throw;
        return stream.ChecksumFailed() ? ToleratedDamage::ChecksumMismatch : ToleratedDamage::ChecksumMissing;
    }
    return std::nullopt;
}
}  // namespace

InflateOutcome InflateEntry(const InputFile& package, const PackageEntry& entry, const ByteSink& sink,
                            bool inspectPastSize, InflateDecoders decoders) {
    const std::uint64_t offset = static_cast<std::uint64_t>(AsSigned32(entry.Offset));
    // All stored bytes must be there before any is decoded, as when they were read whole first.
    if (offset + entry.CompressedSize > package.size()) throw StreamReadError();

    // The bytes the fast decoder handed out before it left the entry to zlib are zlib's first bytes
    // too; zlib decodes them again without handing them out twice.
    std::uint64_t delivered = 0;
    if (decoders == InflateDecoders::Fastest && FastInflateAvailable()) {
        FastInflateResult fast = FastInflate(package, entry, sink);
        if (fast.outcome) return *fast.outcome;
        delivered = fast.delivered;
    }

    std::uint64_t consumed = 0;
    InflateStream stream([&](std::span<std::byte> buffer) -> std::size_t {
        std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::min(buffer.size(), InflateInputPiece), entry.CompressedSize - consumed));
        if (want == 0) return 0;
        std::size_t got;
        try {
            got = package.ReadAt(offset + consumed, buffer.first(want));
        } catch (const Error&) {
            throw StreamReadError();  // the stored bytes cannot be had: the copy comes up short
        }
        if (got != want) throw StreamReadError();
        consumed += got;
        return got;
    });

    InflateOutcome outcome;
    std::vector<std::byte> piece(std::min<std::size_t>(OutputPiece, entry.Size));
    std::uint64_t remaining = entry.Size;
    while (remaining > 0) {
        std::span<std::byte> out(piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), remaining)));
        std::size_t got = stream.Read(out);
        if (got != out.size()) throw StreamReadError();
        remaining -= got;
        const std::uint64_t alreadyOut = std::min<std::uint64_t>(delivered, got);
        delivered -= alreadyOut;
        if (alreadyOut == got) continue;
        if (sink && !sink(out.subspan(static_cast<std::size_t>(alreadyOut)))) {
            outcome.stopped = true;
            return outcome;
        }
    }
    if (inspectPastSize) outcome.damage = InspectPastSize(stream);
    return outcome;
}

}  // namespace zuv
