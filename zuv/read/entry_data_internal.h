// Reading one stored file: its zlib stream at Offset, inflated to exactly Size bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

#include "zuv/common/entry_notices.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/read/package_entry.h"

namespace zuv {

// Receives the inflated bytes in order, in pieces of bounded size; returns false to stop reading.
using ByteSink = std::function<bool(std::span<const std::byte> bytes)>;

struct InflateOutcome {
    bool stopped = false;  // the sink asked to stop; fewer than Size bytes were handed out
    // With inspectPastSize: damage after the Size bytes, which unpacking does not look at.
    std::optional<ToleratedDamage> damage;
};

// Which decoder inflates: zlib decides every outcome, and the fast decoder (fast_inflate_internal.h) carries the
// streams on which it is sure to agree with zlib. ZlibOnly is for holding the two against each other.
enum class InflateDecoders { Fastest, ZlibOnly };

// Inflates the stored data of an entry that has data and hands exactly its first Size bytes to `sink`
// (a null sink only checks). Memory stays bounded whatever the entry's size. Failures, in the order met:
//   "Range check error"  Offset is 2^31 or more (it is a signed 32-bit position);
//   "Stream read error"  the package ends before Offset + CompressedSize, or the stream ends before Size;
//   "Error"              inflate refuses the stream.
// A stream longer than Size is cut at Size; its trailer is then not compared. With `inspectPastSize`,
// the rest of the stored stream is then inflated too, to tell what unpacking tolerates.
InflateOutcome InflateEntry(const InputFile& package, const PackageEntry& entry, const ByteSink& sink,
                            bool inspectPastSize = false, InflateDecoders decoders = InflateDecoders::Fastest);

}  // namespace zuv
