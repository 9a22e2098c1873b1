// The fixed-size records of a .zuv package and the two routines that read them.
//
// Layout of a package: a 16-byte PackageHeader at position 0; EntryCount directory records laid end to end
// from DirectoryOffset, each a 16-byte EntryHeader followed by NameLength name bytes (the last of them a
// terminator that is never read); and, at each record's Offset, CompressedSize bytes of one zlib stream that
// inflates to Size bytes. All integers are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace zuv {

inline constexpr std::size_t RecordSize = 16;
inline constexpr char Signature[4] = {'.', 'z', 'u', 'v'};

#pragma pack(push, 1)
struct PackageHeader {
    char Signature[4];              // exactly ".zuv"
    std::uint16_t Version;          // not interpreted
    std::int32_t EntryCount;        // number of directory records, signed
    std::int32_t DirectoryOffset;   // position of the first record, signed
    std::uint8_t Reserved[2];       // never looked at
};

struct EntryHeader {
    std::uint16_t Version;
    std::uint16_t NameLength;       // name bytes that follow, the terminator included
    std::uint32_t Offset;           // position of the stored data
    std::uint32_t Size;             // length after inflating
    std::uint32_t CompressedSize;   // length of the stored data
};
#pragma pack(pop)

static_assert(sizeof(PackageHeader) == RecordSize);
static_assert(offsetof(PackageHeader, Version) == 4);
static_assert(offsetof(PackageHeader, EntryCount) == 6);
static_assert(offsetof(PackageHeader, DirectoryOffset) == 10);
static_assert(offsetof(PackageHeader, Reserved) == 14);
static_assert(sizeof(EntryHeader) == RecordSize);
static_assert(offsetof(EntryHeader, NameLength) == 2);
static_assert(offsetof(EntryHeader, Offset) == 4);
static_assert(offsetof(EntryHeader, Size) == 8);
static_assert(offsetof(EntryHeader, CompressedSize) == 12);

// Decoding of the 16 bytes of each record, field by field.
PackageHeader DecodePackageHeader(std::span<const std::byte, RecordSize> bytes) noexcept;
EntryHeader DecodeEntryHeader(std::span<const std::byte, RecordSize> bytes) noexcept;
bool HasSignature(const PackageHeader& header) noexcept;

// Their encoding, the inverse: what the package writer puts on disk, and the tests' builder of damaged
// packages alike, so that the format's layout is written in one place. Inline, so that the tests'
// builder needs no copy of the engine beside the one with the fault seam that some tests link.
namespace encoding {
inline void Put(std::byte*& at, std::uint64_t value, int bytes) noexcept {
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}
}  // namespace encoding

inline std::array<std::byte, RecordSize> EncodePackageHeader(const PackageHeader& header) noexcept {
    std::array<std::byte, RecordSize> bytes{};
    std::byte* at = bytes.data();
    for (char c : header.Signature) *at++ = static_cast<std::byte>(c);
    encoding::Put(at, header.Version, 2);
    encoding::Put(at, static_cast<std::uint32_t>(header.EntryCount), 4);
    encoding::Put(at, static_cast<std::uint32_t>(header.DirectoryOffset), 4);
    for (std::uint8_t b : header.Reserved) *at++ = static_cast<std::byte>(b);
    return bytes;
}

inline std::array<std::byte, RecordSize> EncodeEntryHeader(const EntryHeader& header) noexcept {
    std::array<std::byte, RecordSize> bytes{};
    std::byte* at = bytes.data();
    encoding::Put(at, header.Version, 2);
    encoding::Put(at, header.NameLength, 2);
    encoding::Put(at, header.Offset, 4);
    encoding::Put(at, header.Size, 4);
    encoding::Put(at, header.CompressedSize, 4);
    return bytes;
}

// Opens the package, reads its first 16 bytes and closes it. True and `header` filled when the signature
// is ".zuv"; false and `header` untouched otherwise. Throws the I/O error of a failing open or read
// (fewer than 16 bytes: "Read beyond end of file").
bool ReadPackageHeader(const std::filesystem::path& package, PackageHeader& header);

// Opens the package, reads the 16-byte fixed part of the record at `position` into `header` and closes it.
// Returns position + 17: the position of the first name byte counted from 1. A negative position is
// "I/O error 131"; fewer than 16 bytes there is "Read beyond end of file".
std::int32_t ReadEntryHeader(const std::filesystem::path& package, std::int32_t position, EntryHeader& header);

}  // namespace zuv
