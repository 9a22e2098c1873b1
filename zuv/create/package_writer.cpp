/*
 * Writes a package in one pass. The constructor writes a header of zeros, and each entry's zlib
 * stream is appended while `position_` counts every byte. That count gives each record its offset
 * and compressed size, and it is what the limits are checked against. An entry is added with Add,
 * or with BeginEntry, then WriteStream for each piece, then EndEntry, which fills in the record
 * the latest BeginEntry started. Finish appends the directory, writes the real header values over
 * the zeros, and commits the file.
 */
#include "zuv/create/package_writer.h"

#include <zlib.h>

#include <array>
#include <cstring>

#include "zuv/create/deflate_pieces_internal.h"
#include "zuv/io/output_file_internal.h"
#include "zuv/read/stored_name.h"
#include "zuv/read/package_header.h"

namespace zuv {

namespace {

// The directory is built in memory and written each time it reaches this size, so its buffer stays
// near 256 KiB however many entries there are.
constexpr std::size_t DirectoryPiece = std::size_t{256} * 1024;

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The constructor calls this with zeros and Finish calls it with the real values; both give
// RecordSize bytes, so the second write covers the first exactly at offset 0.
std::array<std::byte, RecordSize> HeaderBytes(std::uint16_t version, std::int32_t count, std::int32_t directory) {
    PackageHeader header{};
    std::memcpy(header.Signature, Signature, sizeof header.Signature);
    header.Version = version;
    header.EntryCount = count;
    header.DirectoryOffset = directory;
    return EncodePackageHeader(header);
}

// Compresses all of `read` into one zlib stream (deflate_pieces_internal.h) on this thread, handing each piece
// of the stream to `put`; returns the content's size.
std::uint64_t Deflate(const ContentReader& read, int level, const std::function<void(std::span<const std::byte>)>& put) {
    PieceCompressor compressor(level);
    PieceReader pieces(read);
    ContentPiece piece;
    DeflatedPiece deflated;
    // 1 is the Adler-32 of empty input. Each piece's checksum is joined with its length, so the
    // trailer matches one stream deflated in one call, whatever the number of pieces.
    std::uint32_t adler = 1;
    put(ZlibStreamHeader(level));
    while (pieces.Next(piece)) {
        compressor.Compress(piece, deflated);
        put(std::span<const std::byte>(deflated.data));
        adler = CombineAdler(adler, deflated.adler, deflated.length);
    }
    put(ZlibStreamTrailer(adler));
    // The size is read from the reader after the last piece, so it counts every byte read, not the
    // size the file had when it was found.
    return pieces.ContentSize();
}

}  // namespace

CompressedContent CompressContent(const ContentReader& read, int level) {
    CompressedContent content;
    content.size = Deflate(read, level, [&](std::span<const std::byte> bytes) {
        content.stream.insert(content.stream.end(), bytes.begin(), bytes.end());
    });
    return content;
}

PackageWriter::PackageWriter(std::filesystem::path path, std::uint16_t packageVersion, PackageLimits limits)
    : path_(std::move(path)), packageVersion_(packageVersion), limits_(limits), file_(std::make_unique<OutputFile>(path_)) {
    // The header's values are known only at the end; its place is kept.
    WriteBytes(HeaderBytes(packageVersion_, 0, 0));
}

PackageWriter::~PackageWriter() = default;

void PackageWriter::Admit(std::string_view name) const {
    // `records_.size()` counts the entries added before this one. With maxEntries 3, the fourth
    // BeginEntry throws and nothing of that entry is written.
    if (records_.size() >= limits_.maxEntries) {
        throw PackageWriteError("a package holds at most " + std::to_string(limits_.maxEntries) + " stored files");
    }
    if (name.size() > MaxStoredNameBytes) {
        throw PackageWriteError("the name " + Quoted(name.substr(0, 60)) + "... is longer than 65534 bytes");
    }
    if (name.empty() || IsUnsafeName(name)) {
        throw PackageWriteError("the name " + Quoted(name) + " would be skipped as unsafe by every extractor");
    }
    // The entry's offset is the current position, so an entry that would start at the limit or
    // past it is refused here, before its record exists.
    if (position_ >= limits_.firstUnreachablePosition) {
        throw PackageWriteError("the stored data would start at 2 GiB or beyond");
    }
}

void PackageWriter::WriteBytes(std::span<const std::byte> bytes) {
    file_->Write(bytes);
    position_ += bytes.size();
}

void PackageWriter::BeginEntry(std::string_view name, std::uint16_t entryVersion) {
    Admit(name);
    StartRecord(names_.Keep(name), entryVersion);
}

void PackageWriter::BeginEntryWithKeptName(std::string_view name, std::uint16_t entryVersion) {
    Admit(name);
    StartRecord(name, entryVersion);
}

void PackageWriter::StartRecord(std::string_view name, std::uint16_t entryVersion) {
    // EndEntry subtracts this from `position_`: an entry starting at 100 that ends at 350 gets a
    // compressedSize of 250. Size and compressedSize stay 0 until then.
    entryOffset_ = position_;
    records_.push_back({name.data(), static_cast<std::uint16_t>(name.size()), entryVersion,
                        static_cast<std::uint32_t>(entryOffset_), 0, 0});
}

void PackageWriter::WriteStream(std::span<const std::byte> streamBytes) { WriteBytes(streamBytes); }

void PackageWriter::EndEntry(std::uint64_t size) {
    if (size > MaxStoredFileSize) throw PackageWriteError("a stored file must be smaller than 4 GiB");
    // A stream too long for its record ends past 2 GiB, which the next entry or Finish refuses.
    Record& record = records_.back();
    record.size = static_cast<std::uint32_t>(size);
    record.compressedSize = static_cast<std::uint32_t>(position_ - entryOffset_);
}

void PackageWriter::Add(std::string_view name, const ContentReader& read, int level, std::uint16_t entryVersion) {
    BeginEntry(name, entryVersion);
    EndEntry(Deflate(read, level, [&](std::span<const std::byte> bytes) { WriteStream(bytes); }));
}

void PackageWriter::Add(std::string_view name, const CompressedContent& content, std::uint16_t entryVersion) {
    // Checked before BeginEntry, so content that is too large leaves no record and no bytes
    // behind.
    if (content.size > MaxStoredFileSize) throw PackageWriteError("a stored file must be smaller than 4 GiB");
    BeginEntry(name, entryVersion);
    WriteStream(content.stream);
    EndEntry(content.size);
}

void PackageWriter::Finish() {
    if (position_ >= limits_.firstUnreachablePosition) {
        throw PackageWriteError("the directory would start at 2 GiB or beyond");
    }
    const auto directory = static_cast<std::int32_t>(position_);
    std::vector<std::byte> block;
    for (const Record& record : records_) {
        const std::string_view name(record.name, record.nameLength);
        // The length counts the terminator: a 5-byte name is stored with a NameLength of 6.
        const EntryHeader header{record.version, static_cast<std::uint16_t>(name.size() + 1), record.offset, record.size,
                                 record.compressedSize};
        const std::array<std::byte, RecordSize> fixed = EncodeEntryHeader(header);
        block.insert(block.end(), fixed.begin(), fixed.end());
        const auto* bytes = reinterpret_cast<const std::byte*>(name.data());
        block.insert(block.end(), bytes, bytes + name.size());
        block.push_back(std::byte{0});  // the terminator
        if (block.size() >= DirectoryPiece) {
            WriteBytes(block);
            block.clear();
        }
    }
    WriteBytes(block);
    // The header is written only after the whole directory is written. Commit comes last: an
    // exception thrown earlier leaves no package at the path.
    file_->WriteAt(0, HeaderBytes(packageVersion_, EntryCount(), directory));
    file_->Commit();
}

}  // namespace zuv
