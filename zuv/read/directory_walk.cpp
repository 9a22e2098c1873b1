#include "zuv/read/directory_walk.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "zuv/common/errors.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/read/package_header.h"

namespace zuv {

namespace {

// A table row counts 20 bytes (five numbers and a string reference): a count whose table would exceed
// the signed 32-bit range in those bytes is "Range check error", whatever the file holds.
constexpr std::int64_t RowBytes = 20;
constexpr std::int64_t MaxRows = std::numeric_limits<std::int32_t>::max() / RowBytes;
constexpr std::int64_t FirstNegativePosition = std::int64_t{1} << 31;

// Sequential reads of the directory through one window of the file. Positions are 64-bit here; a
// record position that would be negative as a signed 32-bit value fails like the seek it stands for.
class DirectoryReader {
public:
    explicit DirectoryReader(const InputFile& file) : file_(file) {}

    void Read(std::int64_t position, std::span<std::byte> out) {
        std::size_t done = 0;
        while (done < out.size()) {
            std::int64_t at = position + static_cast<std::int64_t>(done);
            if (at < windowStart_ || at >= windowStart_ + static_cast<std::int64_t>(windowLength_)) {
                Fill(at);
                if (windowLength_ == 0) throw IoError(io_code::ReadBeyondEnd);
            }
            std::size_t offset = static_cast<std::size_t>(at - windowStart_);
            std::size_t take = std::min(out.size() - done, windowLength_ - offset);
            std::copy_n(window_.begin() + static_cast<std::ptrdiff_t>(offset), take, out.begin() + static_cast<std::ptrdiff_t>(done));
            done += take;
        }
    }

private:
    void Fill(std::int64_t at) {
        windowStart_ = at;
        windowLength_ = file_.ReadAt(static_cast<std::uint64_t>(at), window_);
    }

    const InputFile& file_;
    std::array<std::byte, std::size_t{64} * 1024> window_{};
    std::int64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

using HeaderRecord = std::array<std::byte, RecordSize>;
using HeaderVisit = std::function<void(const PackageDirectory& header)>;
using EntryVisit = std::function<void(std::int32_t index, const PackageEntry& entry)>;

// `fitting` is set, before the header is handed over, to the number of records the file can hold.
// `headerRecord` holds the header's bytes once read, so that a second walk does not read them again.
bool WalkWith(const InputFile& file, DirectoryReader& reader, std::optional<HeaderRecord>& headerRecord,
              const HeaderVisit& visitHeader, const EntryVisit& visitEntry, std::int64_t& fitting) {
    if (!headerRecord) reader.Read(0, headerRecord.emplace());
    PackageHeader header = DecodePackageHeader(*headerRecord);
    if (!HasSignature(header)) return false;

    PackageDirectory values;
    values.Version = header.Version;
    values.EntryCount = header.EntryCount;
    values.DirectoryOffset = header.DirectoryOffset;
    if (header.EntryCount < 0 || header.EntryCount > MaxRows) throw RangeCheckError();

    fitting = 0;
    if (header.DirectoryOffset >= 0 && file.size() > static_cast<std::uint64_t>(header.DirectoryOffset)) {
        fitting = static_cast<std::int64_t>((file.size() - static_cast<std::uint64_t>(header.DirectoryOffset)) / RecordSize);
    }
    visitHeader(values);

    // One entry, reused: its name keeps its buffer from record to record.
    std::array<std::byte, RecordSize> record{};
    PackageEntry entry;
    std::int64_t position = header.DirectoryOffset;
    for (std::int32_t i = 0; i < header.EntryCount; ++i) {
        if (position < 0 || position >= FirstNegativePosition) throw IoError(io_code::NegativeSeek);
        reader.Read(position, record);
        EntryHeader fixed = DecodeEntryHeader(record);

        entry.Version = fixed.Version;
        entry.NameLength = fixed.NameLength;
        entry.Offset = fixed.Offset;
        entry.Size = fixed.Size;
        entry.CompressedSize = fixed.CompressedSize;

        std::int64_t nameStart = position + static_cast<std::int64_t>(RecordSize);
        // The last name byte is a terminator and is never read, whatever it holds.
        entry.Name.resize(fixed.NameLength >= 2 ? fixed.NameLength - 1u : 0u);
        if (!entry.Name.empty()) reader.Read(nameStart, std::as_writable_bytes(std::span(entry.Name)));
        visitEntry(i, entry);
        position = nameStart + fixed.NameLength;
    }
    return true;
}

bool Walk(const std::filesystem::path& package, const HeaderVisit& visitHeader, const EntryVisit& visitEntry,
          std::int64_t& fitting) {
    InputFile file = InputFile::OpenForRecords(package);
    DirectoryReader reader(file);
    std::optional<HeaderRecord> headerRecord;
    return WalkWith(file, reader, headerRecord, visitHeader, visitEntry, fitting);
}

}  // namespace

namespace {

// The first reservations of a table: a package of up to a million entries is read into memory that is
// reserved once, never grown by copying; a larger one grows as its records are read. Reserved memory
// that is never written costs the system no pages.
constexpr std::int64_t FirstReservation = 1 << 20;
constexpr std::int64_t FirstNameReservation = std::int64_t{64} << 20;

// The whole directory into `Directory`'s Entries, a std::vector or an EntryTable.
template <typename Directory>
std::optional<Directory> ReadWhole(const std::filesystem::path& package) {
    Directory directory;
    std::int64_t fitting = 0;
    try {
        // Size the table by what the file can hold, never by the count alone: a count beyond the records
        // that fit fails with "Read beyond end of file" when the file runs out. The first reservation is
        // also capped, so a large file with a large count costs memory only as its records are read.
        const auto header = [&](const PackageDirectory& values) {
            directory.Version = values.Version;
            directory.EntryCount = values.EntryCount;
            directory.DirectoryOffset = values.DirectoryOffset;
            const std::int64_t rows = std::min({std::int64_t{values.EntryCount}, fitting, FirstReservation});
            if constexpr (std::is_same_v<Directory, PackageTable>) {
                // The names lie in the file after the records' fixed parts, so that their bytes are at
                // most what is left of the file beyond those: reserved at once, the arena never grows
                // by copying itself.
                const std::int64_t nameBytes = std::min((fitting - rows) * std::int64_t{RecordSize}, FirstNameReservation);
                directory.Entries.reserve(static_cast<std::size_t>(rows), static_cast<std::size_t>(std::max<std::int64_t>(nameBytes, 0)));
            } else {
                directory.Entries.reserve(static_cast<std::size_t>(rows));
            }
        };
        const bool found = Walk(
            package, header, [&](std::int32_t, const PackageEntry& entry) { directory.Entries.push_back(entry); },
            fitting);
        if (!found) return std::nullopt;
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError();
    }
    return directory;
}

}  // namespace

std::optional<PackageDirectory> ReadPackageDirectory(const std::filesystem::path& package) {
    return ReadWhole<PackageDirectory>(package);
}

std::optional<PackageTable> ReadPackageTable(const std::filesystem::path& package) {
    std::optional<PackageTable> table = ReadWhole<PackageTable>(package);
    // The table is kept for as long as the package is listed: the arena gives back what it grew beyond.
    try {
        if (table) table->Entries.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError();
    }
    return table;
}

bool WalkPackageDirectory(const std::filesystem::path& package, const HeaderVisit& header, const EntryVisit& visit) {
    std::int64_t fitting = 0;
    try {
        return Walk(package, header, visit, fitting);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError();
    }
}

bool WalkPackageDirectoryTwice(const std::filesystem::path& package, const DirectoryPass& first,
                               const DirectoryPass& second) {
    std::int64_t fitting = 0;
    try {
        InputFile file = InputFile::OpenForRecords(package);
        DirectoryReader reader(file);
        std::optional<HeaderRecord> headerRecord;
        if (!WalkWith(file, reader, headerRecord, first.header, first.visit, fitting)) return false;
        WalkWith(file, reader, headerRecord, second.header, second.visit, fitting);
        return true;
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError();
    }
}

}  // namespace zuv
