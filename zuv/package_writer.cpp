/*
 * Builds a package file through an OutputFile in three stages. The constructor first writes a
 * header with zero count and directory. Each Add checks its limits in Admit, writes the entry's
 * deflated data and records its offset, size and compressed size. Finish writes the directory of
 * records, rewrites the header at position 0 with the real count and directory offset, and commits
 * the file. position_ counts every byte written, so each entry's offset is simply position_ at the
 * moment it starts.
 */
#include "zuv/package_writer.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <limits>

#include "zuv/output_file.h"
#include "zuv/output_paths.h"
#include "zuv/package_header.h"

namespace zuv {

namespace {

constexpr std::size_t Piece = std::size_t{256} * 1024;
// 65534 + 1 for the terminator = 65535, the largest 16-bit value.
constexpr std::size_t MaxNameBytes = 65534;  // NameLength counts the terminator and is 16 bits
// 4294967295: the uncompressed size must fit the record's 32-bit field.
constexpr std::uint64_t MaxStoredSize = std::numeric_limits<std::uint32_t>::max();
// Positions are signed 32-bit values: nothing may start at 2 GiB or beyond.
constexpr std::uint64_t FirstUnreachablePosition = std::uint64_t{1} << 31;

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

void PutLittleEndian(std::byte* at, std::uint64_t value, int bytes) {
    // The lowest byte comes first: a value of 0x1234 in 2 bytes becomes 0x34, 0x12.
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

// Layout: signature at 0 (4 bytes), version at 4 (2), entry count at 6 (4), directory offset at 10
// (4); the remaining bytes of the record stay zero.
std::array<std::byte, RecordSize> HeaderBytes(std::uint16_t version, std::int32_t count, std::int32_t directory) {
    std::array<std::byte, RecordSize> bytes{};
    std::memcpy(bytes.data(), Signature, 4);
    PutLittleEndian(bytes.data() + 4, version, 2);
    PutLittleEndian(bytes.data() + 6, static_cast<std::uint32_t>(count), 4);
    PutLittleEndian(bytes.data() + 10, static_cast<std::uint32_t>(directory), 4);
    return bytes;
}

// Streams `read` through deflate at `level`, handing each piece of the zlib stream to `put`.
std::uint64_t Deflate(const ContentReader& read, int level, const std::function<void(std::span<const std::byte>)>& put) {
    z_stream z{};
    // A level that deflateInit refuses throws before any input is read.
    if (deflateInit(&z, level) != Z_OK) throw PackageWriteError("compression level " + std::to_string(level) + " is not 0 to 9");
    // The guard calls deflateEnd on every exit, including throws from read, put or the size check.
    struct End {
        z_stream& z;
        ~End() { deflateEnd(&z); }
    } end{z};
    std::vector<std::byte> in(Piece), out(Piece);
    std::uint64_t size = 0;
    bool last = false;
    while (!last) {
        const std::size_t got = read(in);
        // A read of 0 bytes marks the end; that last pass gives no input and asks for Z_FINISH.
        last = got == 0;
        size += got;
        // The total is checked after each read, so an oversized input is refused as soon as it
        // passes 4294967295, with earlier output already handed to put.
        if (size > MaxStoredSize) throw PackageWriteError("a stored file must be smaller than 4 GiB");
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(got);
        int result;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            // put may receive an empty span when deflate produced nothing on this pass.
            put(std::span<const std::byte>(out.data(), out.size() - z.avail_out));
        } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
    }
    return size;
}

}  // namespace

// Deflates into memory instead of a file, so the stream can be made before a writer adds it.
CompressedContent CompressContent(const ContentReader& read, int level) {
    CompressedContent content;
    content.size = Deflate(read, level, [&](std::span<const std::byte> bytes) {
        content.stream.insert(content.stream.end(), bytes.begin(), bytes.end());
    });
    return content;
}

// The header's space is reserved first, so entry data starts right after it.
PackageWriter::PackageWriter(std::filesystem::path path, std::uint16_t packageVersion)
    : path_(std::move(path)), packageVersion_(packageVersion), file_(std::make_unique<OutputFile>(path_)) {
    // The header's values are known only at the end; its place is kept.
    WriteBytes(HeaderBytes(packageVersion_, 0, 0));
}

PackageWriter::~PackageWriter() = default;

void PackageWriter::Admit(std::string_view name) const {
    // The header stores the count as a signed 32-bit value.
    if (records_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw PackageWriteError("a package holds at most 2147483647 stored files");
    }
    if (name.size() > MaxNameBytes) {
        // Only the first 60 bytes of the name are quoted in the message.
        throw PackageWriteError("the name " + Quoted(name.substr(0, 60)) + "... is longer than 65534 bytes");
    }
    if (name.empty() || IsUnsafeName(name)) {
        throw PackageWriteError("the name " + Quoted(name) + " would be skipped as unsafe by every extractor");
    }
    // The entry's data must start below 2^31, as offsets are signed 32-bit values.
    if (position_ >= FirstUnreachablePosition) {
        throw PackageWriteError("the stored data would start at 2 GiB or beyond");
    }
}

void PackageWriter::WriteBytes(std::span<const std::byte> bytes) {
    file_->Write(bytes);
    // position_ advances only after Write returns, since Write throws on a short write.
    position_ += bytes.size();
}

void PackageWriter::Add(std::string_view name, const ContentReader& read, int level, std::uint16_t entryVersion) {
    Admit(name);
    // The offset is taken before Deflate writes, and the compressed size is derived later as
    // position_ minus this offset.
    const std::uint64_t offset = position_;
    const std::uint64_t size = Deflate(read, level, [&](std::span<const std::byte> bytes) { WriteBytes(bytes); });
    records_.push_back({std::string(name), entryVersion, static_cast<std::uint32_t>(offset),
                        static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(position_ - offset)});
}

void PackageWriter::Add(std::string_view name, const CompressedContent& content, std::uint16_t entryVersion) {
    Admit(name);
    // This overload skips Deflate, so the size limit is checked here.
    if (content.size > MaxStoredSize) throw PackageWriteError("a stored file must be smaller than 4 GiB");
    const std::uint64_t offset = position_;
    WriteBytes(content.stream);
    records_.push_back({std::string(name), entryVersion, static_cast<std::uint32_t>(offset),
                        static_cast<std::uint32_t>(content.size), static_cast<std::uint32_t>(content.stream.size())});
}

void PackageWriter::Finish() {
    // Checked before writing, since the directory offset goes into the signed 32-bit header field.
    if (position_ >= FirstUnreachablePosition) throw PackageWriteError("the directory would start at 2 GiB or beyond");
    const auto directory = static_cast<std::int32_t>(position_);
    std::vector<std::byte> block;
    for (const Record& record : records_) {
        std::array<std::byte, RecordSize> fixed{};
        PutLittleEndian(fixed.data(), record.version, 2);
        // The length includes the terminator: a name "a/b" stores 4.
        PutLittleEndian(fixed.data() + 2, record.name.size() + 1, 2);
        PutLittleEndian(fixed.data() + 4, record.offset, 4);
        PutLittleEndian(fixed.data() + 8, record.size, 4);
        PutLittleEndian(fixed.data() + 12, record.compressedSize, 4);
        block.insert(block.end(), fixed.begin(), fixed.end());
        const auto* name = reinterpret_cast<const std::byte*>(record.name.data());
        block.insert(block.end(), name, name + record.name.size());
        block.push_back(std::byte{0});  // the terminator
        // The block is flushed at each 256 KiB (262144 bytes), so memory stays bounded for large
        // directories.
        if (block.size() >= Piece) {
            WriteBytes(block);
            block.clear();
        }
    }
    // This writes whatever remains after the loop, which may be nothing.
    WriteBytes(block);
    // The header is overwritten in place now that the count and directory offset are known.
    file_->WriteAt(0, HeaderBytes(packageVersion_, EntryCount(), directory));
    file_->Commit();
}

}  // namespace zuv
