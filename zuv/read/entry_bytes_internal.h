// One stored file read into memory, up to a limit: what a viewer shows of an entry without writing it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "zuv/common/errors.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/read/package_entry.h"

namespace zuv {

struct EntryBytes {
    // The first bytes of the file that unpacking the entry writes, at most the limit. After a failure,
    // those that the inflate path handed out before it (possibly fewer than it had decoded).
    std::vector<std::byte> bytes;
    // The failure that unpacking the entry gives, when it is met within the limit; its text is the one
    // the unpack shows ("Stream read error", "Error", "Range check error", "Cannot open file ...").
    std::optional<Error> failure;
    // Whether the whole file was decided: `bytes` holds all Size bytes and no failure lies beyond them.
    // False when the limit ended the read first.
    bool complete = false;
};

// Reads the entry through the same inflate path as unpacking (InflateEntry), stopping once `limit`
// bytes have come out. Memory is bounded by the limit plus the inflate path's own fixed buffers, never by
// Size, and the package is read only as far as inflating the first `limit` bytes needs (one output piece
// of the inflate path at most beyond it).
//
// The contract, against an unpack of the same entry:
//   - Size <= limit, or an entry without data: exactly the unpack's outcome. Without a failure, `bytes`
//     is the whole file (empty for an entry without data, whose stored bytes are never read, so its
//     Offset may be anything) and `complete` is true; with one, the unpack fails with the same text.
//   - Size > limit: `bytes` is the first `limit` bytes the unpack writes, `complete` is false, and a
//     failure that lies further on (damage past the limit, a stream that ends before Size, a trailer
//     that does not match) is not seen. A failure met on the way to the limit (stored data cut short,
//     damage within it, and whatever the inflate path meets in the output piece it decodes at once) is
//     the unpack's failure too.
// Names play no part: whether unpacking skips the entry is output_paths.h's question.
EntryBytes ReadEntryBytes(const InputFile& package, const PackageEntry& entry, std::size_t limit);

// The same, opening the package as unpacking does: a package that cannot be opened gives its
// "Cannot open file "%s". %s" as the failure.
EntryBytes ReadEntryBytes(const std::filesystem::path& package, const PackageEntry& entry, std::size_t limit);

}  // namespace zuv
