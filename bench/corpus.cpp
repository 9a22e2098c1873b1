/*
 * Writes test .zuv packages: a 16-byte little-endian header, stored data from offset 16, then a
 * directory of entry records. Each record has five fixed fields taking 16 bytes, followed by the
 * name and its NUL. When the stored length is not known in advance, a placeholder header goes
 * first. The data is deflated in pieces straight to the file, the record is appended, and then the
 * header is rewritten at offset 0 with the real directory offset. WriteClaimingHeader writes only
 * a header and filler, with no records.
 */
#include "bench/corpus.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuv::bench {

namespace {
// Bytes go low first, whatever the machine's byte order.
void PutU16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
// The header is 4 + 2 + 4 + 4 + 2 = 16 bytes: the magic, 1, the entry count, the directory offset
// and a zero field.
std::string Header(std::int32_t count, std::uint32_t directoryOffset) {
    std::string h = ".zuv";
    PutU16(h, 1);
    PutU32(h, static_cast<std::uint32_t>(count));
    PutU32(h, directoryOffset);
    PutU16(h, 0);
    return h;
}
void Record(std::string& out, const std::string& name, std::uint32_t offset, std::uint32_t size, std::uint32_t stored) {
    PutU16(out, 1);
    // The length counts the terminating NUL, so "a.txt" is recorded as 6.
    PutU16(out, static_cast<std::uint32_t>(name.size() + 1));
    PutU32(out, offset);
    PutU32(out, size);
    PutU32(out, stored);
    out += name;
    out += '\0';
}

// Deflates `size` bytes that `fill` makes a piece at a time into `out`; returns the stream's length.
template <typename Fill>
std::uint64_t DeflateInto(std::ofstream& out, std::uint64_t size, int level, Fill fill) {
    z_stream z{};
    // deflateInit produces a zlib-wrapped stream, not raw deflate.
    deflateInit(&z, level);
    std::vector<Bytef> in(1 << 20), buffer(1 << 20);
    std::uint64_t left = size;
    std::uint64_t storedSize = 0;
    int result = Z_OK;
    // Input arrives in pieces of up to 1 MiB. For 64 MiB that is 64 pieces, and only the last is
    // deflated with Z_FINISH. A size of zero makes one empty piece that finishes the stream at
    // once.
    while (result != Z_STREAM_END) {
        const uInt n = static_cast<uInt>(std::min<std::uint64_t>(left, in.size()));
        fill(in.data(), n);
        left -= n;
        z.next_in = in.data();
        z.avail_in = n;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            result = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            const std::size_t have = buffer.size() - z.avail_out;
            out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(have));
            storedSize += have;
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return storedSize;
}

// Ends a package of one stored file whose data stands at 16: its record after the data, then the
// header, now that the directory's position is known.
void FinishOneEntry(std::ofstream& out, const std::filesystem::path& path, const std::string& name,
                    std::uint32_t size, std::uint64_t storedSize) {
    std::string directory;
    // The stored size is cast to 32 bits. It fits here, because even the 4 GiB entry deflates to a
    // few megabytes.
    Record(directory, name, 16, size, static_cast<std::uint32_t>(storedSize));
    out << directory;
    // The header is the same 16 bytes as the placeholder, so rewriting it in place leaves the data
    // and the record where they are.
    out.seekp(0);
    out << Header(1, static_cast<std::uint32_t>(16 + storedSize));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}
}  // namespace

void WriteManyEntries(const std::filesystem::path& path, std::int32_t entries) {
    const std::string content = "a small stored file\n";
    // compressBound gives the worst-case size, and compress2 lowers storedSize to the real length.
    std::vector<Bytef> stored(compressBound(static_cast<uLong>(content.size())));
    uLongf storedSize = static_cast<uLongf>(stored.size());
    compress2(stored.data(), &storedSize, reinterpret_cast<const Bytef*>(content.data()), static_cast<uLong>(content.size()), 9);
    // Every entry shares one stored stream: the directory is what is measured.
    std::string directory;
    for (std::int32_t i = 0; i < entries; ++i) {
        // Names spread over 300 folders and stay distinct through i: entry 301 is
        // "folder1/file301.txt". Every record points at the same data at offset 16.
        Record(directory, "folder" + std::to_string(i % 300) + "/file" + std::to_string(i) + ".txt", 16,
               static_cast<std::uint32_t>(content.size()), static_cast<std::uint32_t>(storedSize));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Here the stored length is known before writing, so the header is right from the start and
    // the directory follows the data.
    out << Header(entries, static_cast<std::uint32_t>(16 + storedSize));
    out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(storedSize));
    out << directory;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteOneLargeEntry(const std::filesystem::path& path, std::uint32_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Header(1, 0);  // patched below
    std::uint32_t x = 1;
    const std::uint64_t storedSize = DeflateInto(out, size, 6, [&x](Bytef* in, uInt n) {
        for (uInt i = 0; i < n; ++i) {
            x = x * 1103515245u + 12345u;
            // In each run of 64 bytes, 48 cycle through 'a' to 'g' and 16 take the top byte of x.
            in[i] = static_cast<Bytef>((i % 64 < 48) ? 'a' + (i % 7) : (x >> 24));  // three quarters text
        }
    });
    FinishOneEntry(out, path, "large.bin", size, storedSize);
}

void WriteClaimingHeader(const std::filesystem::path& path, std::int32_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // 16 header bytes and 1008 filler bytes make 1024. The directory offset of 16 points at
    // filler, whatever count is claimed.
    out << Header(count, 16) << std::string(1024 - 16, '\x5A');
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteFourGigabyteEntry(const std::filesystem::path& path) {
    // 0xFFFFFFFF is the largest size a 32-bit field can hold. DeflateInto feeds it as 4096 full
    // pieces of 1 MiB, the last one byte short.
    constexpr std::uint32_t Size = 0xFFFFFFFFu;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Header(1, 0);  // patched below
    const std::uint64_t storedSize = DeflateInto(out, Size, 9, [](Bytef* in, uInt n) { std::fill_n(in, n, Bytef{0}); });
    FinishOneEntry(out, path, "huge.bin", Size, storedSize);
}

}  // namespace zuv::bench
