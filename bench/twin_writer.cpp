/*
 * Deflates each added file once and writes the same compressed bytes to two files at once. In the
 * package, each file's data is framed by a zlib header and an Adler-32 trailer. In the zip, it
 * follows a local header that is rewritten with the CRC-32 and sizes once the data is done. Add
 * records each file's offsets and sizes in stored_; Finish then appends both directories, patches
 * the package header in place, closes both files and renames them from their .part names. Add must
 * not be called after Finish.
 */
#include "bench/twin_writer.h"

#include <stdexcept>

namespace zuv::bench {

namespace {
constexpr std::uint16_t DosDate = ((2024 - 1980) << 9) | (1 << 5) | 1;  // 1 January 2024, midnight
constexpr std::uint32_t FileMode = 0100644;

// Little-endian writers: Put16 keeps only the low 16 bits of its argument, and Put32 and Put64
// split their value into halves, low half first.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Put64(std::string& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}
// The header is 16 bytes: the 4-byte tag, a 16-bit version, the file count, the directory's offset
// and a zero 16-bit field, which matches the 16 the constructor writes.
std::string ZuvHeader(std::uint32_t count, std::uint32_t directoryOffset) {
    std::string h = ".zuv";
    Put16(h, 1);
    Put32(h, count);
    Put32(h, directoryOffset);
    Put16(h, 0);
    return h;
}
// The zip local header; its CRC and sizes are written again once the data is done.
std::string LocalHeader(const std::string& name, std::uint32_t crc, std::uint32_t deflated, std::uint32_t size) {
    std::string h;
    Put32(h, 0x04034B50);
    Put16(h, 20);  // version needed: deflate
    Put16(h, 0);   // flags
    Put16(h, 8);   // deflate
    Put16(h, 0);
    Put16(h, DosDate);
    Put32(h, crc);
    Put32(h, deflated);
    Put32(h, size);
    Put16(h, static_cast<std::uint32_t>(name.size()));
    Put16(h, 0);
    return h + name;
}
std::FILE* Open(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create " + path.string());
    // A 1 MiB full buffer for each file, since Add issues many small writes of headers and deflate
    // output.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    return file;
}
std::filesystem::path Part(const std::filesystem::path& path) {
    return path.string() + ".part";
}
}  // namespace

// in_ and out_ are each 256 KiB, the chunk size in which Add reads content and drains deflate
// output.
TwinWriter::TwinWriter(std::filesystem::path zuvPath, std::filesystem::path zipPath)
    : zuvPath_(std::move(zuvPath)), zipPath_(std::move(zipPath)), in_(256 << 10), out_(256 << 10) {
    zuv_ = Open(Part(zuvPath_));
    zip_ = Open(Part(zipPath_));
    // Raw deflate, level 6, the window and memory level that zlib's own defaults use: the same bytes
    // that deflateInit(6) puts between its zlib header and trailer.
    if (deflateInit2(&deflater_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    Write(zuv_, ZuvHeader(0, 0).data(), 16, zuvPos_);  // written again by Finish
}

TwinWriter::~TwinWriter() {
    // Finish clears both pointers after closing, so these close only the .part files of a writer
    // that never finished.
    deflateEnd(&deflater_);
    if (zuv_) std::fclose(zuv_);
    if (zip_) std::fclose(zip_);
}

void TwinWriter::Write(std::FILE* file, const void* data, std::size_t n, std::uint64_t& pos) {
    if (std::fwrite(data, 1, n, file) != n) throw std::runtime_error("cannot write the corpus");
    pos += n;
}

void TwinWriter::WriteAt(std::FILE* file, std::uint64_t at, const std::string& bytes, std::uint64_t end) {
    if (fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0 || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        fseeko(file, static_cast<off_t>(end), SEEK_SET) != 0) {
        throw std::runtime_error("cannot write the corpus");
    }
}

void TwinWriter::Add(const std::string& name, std::uint32_t size, Content& content) {
    // The directories keep 32-bit offsets, so each file must start well below 2 GiB; e.g. at
    // zuvPos_ 2,000,000,000, a 200,000,000-byte file fails here before anything is written.
    if (zuvPos_ + size + 1024 > 0x7FFFFFFFu) throw std::runtime_error("a package must stay below 2 GiB");
    Stored s{name, static_cast<std::uint32_t>(zuvPos_), static_cast<std::uint32_t>(zipPos_), size, 0, 0};
    // The placeholder has the final header's length, since the name is the same, so WriteAt can
    // overwrite it in place after the data.
    const std::string local = LocalHeader(name, 0, 0, 0);
    Write(zip_, local.data(), local.size(), zipPos_);
    const unsigned char zlibHeader[2] = {0x78, 0x9C};  // deflate, 32 KiB window, default level
    Write(zuv_, zlibHeader, 2, zuvPos_);

    // Reset for each file so that every file starts a fresh stream with the same settings.
    deflateReset(&deflater_);
    uLong crc = crc32(0, nullptr, 0);
    uLong adler = adler32(0, nullptr, 0);
    std::uint64_t left = size;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // A 600 KiB file goes in as 256, 256 and 88 KiB chunks, the last with left at 0 and so
        // with Z_FINISH; a zero-byte file makes one pass with n = 0 and Z_FINISH.
        const uInt n = static_cast<uInt>(std::min<std::uint64_t>(left, in_.size()));
        content.Fill(in_.data(), n);
        crc = crc32(crc, in_.data(), n);
        adler = adler32(adler, in_.data(), n);
        left -= n;
        deflater_.next_in = in_.data();
        deflater_.avail_in = n;
        // Drains deflate until it leaves room in out_; each drained piece goes to both files and
        // into deflatedSize, so the zip and the package hold identical deflate bytes.
        do {
            deflater_.next_out = out_.data();
            deflater_.avail_out = static_cast<uInt>(out_.size());
            result = deflate(&deflater_, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t have = out_.size() - deflater_.avail_out;
            Write(zuv_, out_.data(), have, zuvPos_);
            Write(zip_, out_.data(), have, zipPos_);
            s.deflatedSize += static_cast<std::uint32_t>(have);
        } while (deflater_.avail_out == 0);
    }
    // The zlib trailer is the Adler-32 of the uncompressed data, most significant byte first.
    const unsigned char trailer[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                      static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    Write(zuv_, trailer, 4, zuvPos_);
    s.crc = static_cast<std::uint32_t>(crc);
    // Seeks back to this file's local header, writes the real CRC and compressed size, and returns
    // to zipPos_ for the next file.
    WriteAt(zip_, s.zipOffset, LocalHeader(name, s.crc, s.deflatedSize, size), zipPos_);
    stored_.push_back(std::move(s));
}

void TwinWriter::WriteZipDirectory() {
    const std::uint64_t start = zipPos_;
    std::string d;
    for (const Stored& s : stored_) {
        d.clear();
        Put32(d, 0x02014B50);
        Put16(d, (3 << 8) | 20);  // made on Unix, so the mode below is read
        Put16(d, 20);
        Put16(d, 0);
        Put16(d, 8);
        Put16(d, 0);
        Put16(d, DosDate);
        Put32(d, s.crc);
        Put32(d, s.deflatedSize);
        Put32(d, s.size);
        Put16(d, static_cast<std::uint32_t>(s.name.size()));
        Put16(d, 0);  // extra
        Put16(d, 0);  // comment
        Put16(d, 0);  // disk
        Put16(d, 0);  // internal attributes
        // Zip keeps the Unix mode in the high 16 bits of the external attributes: a regular file,
        // read-write for the owner and read-only for others.
        Put32(d, FileMode << 16);
        Put32(d, s.zipOffset);
        d += s.name;
        Write(zip_, d.data(), d.size(), zipPos_);
    }
    const std::uint64_t size = zipPos_ - start;
    const std::uint64_t count = stored_.size();
    d.clear();
    // More than 65,535 entries need the zip64 end records, which carry the count in 64 bits.
    const bool zip64 = count > 0xFFFF;
    if (zip64) {
        // The zip64 end record's own offset, which the locator after it points to; its size field
        // of 44 counts the record without its first 12 bytes.
        const std::uint64_t at = zipPos_;
        Put32(d, 0x06064B50);
        Put64(d, 44);
        Put16(d, (3 << 8) | 45);
        Put16(d, 45);
        Put32(d, 0);
        Put32(d, 0);
        Put64(d, count);
        Put64(d, count);
        Put64(d, size);
        Put64(d, start);
        Put32(d, 0x07064B50);
        Put32(d, 0);
        Put64(d, at);
        Put32(d, 1);
    }
    Put32(d, 0x06054B50);
    Put16(d, 0);
    Put16(d, 0);
    // With zip64 the 16-bit counts are 0xFFFF, which sends readers to the 64-bit counts; e.g.
    // 70,000 entries write 0xFFFF here and 70,000 in the zip64 record.
    Put16(d, zip64 ? 0xFFFF : static_cast<std::uint32_t>(count));
    Put16(d, zip64 ? 0xFFFF : static_cast<std::uint32_t>(count));
    Put32(d, static_cast<std::uint32_t>(size));
    Put32(d, static_cast<std::uint32_t>(start));
    Put16(d, 0);
    Write(zip_, d.data(), d.size(), zipPos_);
}

void TwinWriter::Finish() {
    // The package directory starts right after the last file's trailer.
    const std::uint64_t directoryOffset = zuvPos_;
    std::string record;
    for (const Stored& s : stored_) {
        record.clear();
        Put16(record, 1);  // the stored file's version
        // The length counts the terminating NUL appended below.
        Put16(record, static_cast<std::uint32_t>(s.name.size() + 1));
        Put32(record, s.zuvOffset);
        Put32(record, s.size);
        // The extra 6 bytes are the 2-byte zlib header and the 4-byte trailer around each file's
        // deflate data.
        Put32(record, s.deflatedSize + 6);  // with the zlib header and trailer
        record += s.name;
        record += '\0';
        Write(zuv_, record.data(), record.size(), zuvPos_);
    }
    // Patched only now, since the header needs the count and the directory's offset; WriteAt then
    // returns to the end.
    WriteAt(zuv_, 0, ZuvHeader(static_cast<std::uint32_t>(stored_.size()), static_cast<std::uint32_t>(directoryOffset)), zuvPos_);
    WriteZipDirectory();
    // The zip's fclose runs before zuvClosed is tested, so both files are closed even when one
    // close fails.
    const bool zuvClosed = std::fclose(zuv_) == 0;
    const bool closed = std::fclose(zip_) == 0 && zuvClosed;
    zuv_ = zip_ = nullptr;
    if (!closed) throw std::runtime_error("cannot write the corpus");
    // Renaming only after both closes succeed means that a failed write or close leaves only the
    // .part files.
    std::filesystem::rename(Part(zuvPath_), zuvPath_);
    std::filesystem::rename(Part(zipPath_), zipPath_);
}

}  // namespace zuv::bench
