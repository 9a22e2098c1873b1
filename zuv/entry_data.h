// Reading one stored file: its zlib stream at Offset, inflated to exactly Size bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "zuv/input_file.h"
#include "zuv/package_entry.h"

namespace zuv {

// Receives the inflated bytes in order, in pieces of bounded size.
using ByteSink = std::function<void(std::span<const std::byte> bytes)>;

// Inflates the stored data of an entry that has data and hands exactly its first Size bytes to `sink`
// (a null sink only checks). Memory stays bounded whatever the entry's size. Failures, in the order met:
//   "Range check error"  Offset is 2^31 or more (it is a signed 32-bit position);
//   "Stream read error"  the package ends before Offset + CompressedSize, or the stream ends before Size;
//   "Error"              inflate refuses the stream.
// A stream longer than Size is cut at Size; its trailer is then not compared.
void InflateEntry(const InputFile& package, const PackageEntry& entry, const ByteSink& sink);

}  // namespace zuv
