#include "cli/diff_content.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zuv/read/access_points_internal.h"
#include "zuv/read/entry_data_internal.h"

namespace zuv::cli {

namespace {

constexpr std::uint64_t FirstOffsetOutOfRange = std::uint64_t{1} << 31;
// As much as the inflate path hands out at once.
constexpr std::size_t ComparedPiece = std::size_t{256} * 1024;

}  // namespace

std::span<const std::byte> StoredWindow::Get(std::uint64_t offset, std::size_t length) {
    if (offset < start_ || offset + length > start_ + filled_) {
        filled_ = 0;  // until the read below succeeds
        filled_ = file_->ReadAt(offset, bytes_);
        start_ = offset;
    }
    const std::size_t from = static_cast<std::size_t>(offset - start_);
    return std::span<const std::byte>(bytes_).subspan(from, std::min(length, filled_ - from));
}

bool StoredBytesComparer::Equal(const EntryRow& oldEntry, const EntryRow& newEntry) noexcept {
    if (oldEntry.CompressedSize != newEntry.CompressedSize) return false;
    if (oldEntry.Offset >= FirstOffsetOutOfRange || newEntry.Offset >= FirstOffsetOutOfRange) return false;
    std::uint64_t done = 0;
    try {
        while (done < oldEntry.CompressedSize) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(StoredWindow::Size, oldEntry.CompressedSize - done));
            const std::span<const std::byte> a = old_.Get(oldEntry.Offset + done, want);
            const std::span<const std::byte> b = new_.Get(newEntry.Offset + done, want);
            if (a.size() != want || b.size() != want || std::memcmp(a.data(), b.data(), want) != 0) return false;
            done += want;
        }
    } catch (const Error&) {
        return false;
    }
    return true;
}

ContentComparison CompareInflated(const InputFile& oldPackage, const EntryRow& oldEntry, const InputFile& newPackage,
                                  const PackageEntry& newEntry) {
    ContentComparison result;
    // NEW is inflated as unpacking inflates it, and each of its pieces is held against the same bytes of
    // OLD, pulled from a reader of its own; either side's failure, or the first piece that differs,
    // ends both. The reader keeps no access points: each file is read once, from its start.
    AccessPointCache noPoints(0);
    EntryReader oldReader(oldPackage, 0, oldEntry, noPoints);
    std::vector<std::byte> oldBytes;
    std::uint64_t at = 0;
    bool same = true;
    try {
        InflateEntry(newPackage, newEntry, [&](std::span<const std::byte> bytes) {
            oldBytes.resize(bytes.size());
            try {
                oldReader.Read(at, oldBytes);
            } catch (const Error& failure) {
                result.oldFailure = failure;
                return false;
            }
            at += bytes.size();
            same = std::memcmp(oldBytes.data(), bytes.data(), bytes.size()) == 0;
            return same;
        });
    } catch (const Error& failure) {
        result.newFailure = failure;
        // OLD is read as far as NEW got, one piece on: damage of both near one place is told for both.
        if (!result.oldFailure) {
            oldBytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(ComparedPiece, oldReader.size() - at)));
            try {
                oldReader.Read(at, oldBytes);
            } catch (const Error& oldFailure) {
                result.oldFailure = oldFailure;
            }
        }
    }
    result.same = same && !result.oldFailure && !result.newFailure;
    return result;
}

}  // namespace zuv::cli
