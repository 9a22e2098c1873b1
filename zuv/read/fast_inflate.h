// A faster inflate for stored files, which decides only what it can decide exactly as zlib does.
//
// zlib is the reference: every outcome of InflateEntry is zlib's. The fast decoder carries an entry
// only when its stream is a plain zlib stream (32 KiB window, no preset dictionary) that ends, trailer
// compared and matching, after exactly Size bytes within CompressedSize: on such a stream every correct
// inflate gives the same bytes and zlib succeeds too. Anything else (damage, a stream shorter or longer
// than Size, a missing or wrong trailer, data cut short, a read failure) is left undecided, and zlib
// decides it from the start of the stream.
#pragma once

#include <cstdint>
#include <optional>

#include "zuv/read/entry_data.h"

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

}  // namespace zuv
