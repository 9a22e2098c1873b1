/*
 * Decodes the fixed 16-byte package and entry records field by field, in layout order, and reads
 * one such record from a package file. ReadRecordAt opens the file anew for each read and insists
 * on all 16 bytes. ReadPackageHeader and ReadEntryHeader decode what it returns, and
 * ReadPackageHeader hands over only a header whose signature matches.
 */
#include "zuv/read/package_header.h"

#include <algorithm>
#include <array>

#include "zuv/read/byte_reader_internal.h"
#include "zuv/common/errors.h"
#include "zuv/io/input_file_internal.h"

namespace zuv {

PackageHeader DecodePackageHeader(std::span<const std::byte, RecordSize> bytes) noexcept {
    ByteReader in(bytes);
    PackageHeader header{};
    in.Copy(header.Signature, sizeof header.Signature);
    header.Version = in.U16();
    header.EntryCount = in.I32();
    header.DirectoryOffset = in.I32();
    in.Copy(header.Reserved, sizeof header.Reserved);
    return header;
}

EntryHeader DecodeEntryHeader(std::span<const std::byte, RecordSize> bytes) noexcept {
    ByteReader in(bytes);
    EntryHeader header{};
    header.Version = in.U16();
    header.NameLength = in.U16();
    header.Offset = in.U32();
    header.Size = in.U32();
    header.CompressedSize = in.U32();
    return header;
}

bool HasSignature(const PackageHeader& header) noexcept {
    return std::equal(std::begin(header.Signature), std::end(header.Signature), std::begin(Signature));
}

namespace {
std::array<std::byte, RecordSize> ReadRecordAt(const std::filesystem::path& package, std::int32_t position) {
    InputFile file = InputFile::OpenForRecords(package);
    // The open comes first, so a file that cannot be opened reports its own error even when the
    // position is negative.
    if (position < 0) throw IoError(io_code::NegativeSeek);
    std::array<std::byte, RecordSize> bytes{};
    // A record cut short by the end of the file is refused rather than decoded from zero-filled
    // bytes.
    if (file.ReadAt(static_cast<std::uint64_t>(position), bytes) != bytes.size()) {
        throw IoError(io_code::ReadBeyondEnd);
    }
    return bytes;
}
}  // namespace

bool ReadPackageHeader(const std::filesystem::path& package, PackageHeader& header) {
    PackageHeader read = DecodePackageHeader(ReadRecordAt(package, 0));
    if (!HasSignature(read)) return false;
    // Copied only after the check, so a caller's header stays untouched when the signature
    // differs.
    header = read;
    return true;
}

std::int32_t ReadEntryHeader(const std::filesystem::path& package, std::int32_t position, EntryHeader& header) {
    header = DecodeEntryHeader(ReadRecordAt(package, position));
    // Position of the byte after the fixed part, counted from 1. The record lies below 2^31 - 16 whenever
    // the read succeeded on a file the seek can address, so the sum stays in range.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(position) + RecordSize + 1);
}

}  // namespace zuv
