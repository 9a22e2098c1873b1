#include "zuv/read/entry_bytes_internal.h"

#include <algorithm>

#include "zuv/read/entry_data_internal.h"

namespace zuv {

EntryBytes ReadEntryBytes(const InputFile& package, const PackageEntry& entry, std::size_t limit) {
    EntryBytes result;
    if (!entry.HasData()) {
        result.complete = true;
        return result;
    }
    // When the whole file fits, the sink never stops the inflate path, so it decides everything an unpack
    // decides, down to the trailer. Only a larger file is cut short at the limit.
    const bool whole = entry.Size <= limit;
    const std::size_t wanted = whole ? entry.Size : limit;
    result.bytes.reserve(wanted);
    try {
        InflateEntry(package, entry, [&](std::span<const std::byte> piece) {
            const std::size_t take = std::min(piece.size(), wanted - result.bytes.size());
            result.bytes.insert(result.bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
            return whole || result.bytes.size() < wanted;
        });
        result.complete = whole;
    } catch (const Error& failure) {
        result.failure = failure;
    }
    return result;
}

EntryBytes ReadEntryBytes(const std::filesystem::path& package, const PackageEntry& entry, std::size_t limit) {
    std::optional<InputFile> file;
    try {
        file.emplace(InputFile::OpenForStream(package));
    } catch (const Error& failure) {
        EntryBytes result;
        result.failure = failure;
        return result;
    }
    return ReadEntryBytes(*file, entry, limit);
}

}  // namespace zuv
