// A stored file's zlib stream, made of pieces that compress independently of one another.
//
// Each piece of DeflatePieceSize bytes of content is deflated on its own, primed with the 32 KiB of
// content before it as its dictionary, and ended on a byte boundary (a sync flush); the last piece ends
// the deflate data. The pieces' deflate data laid end to end, between the zlib header of the level and
// the Adler-32 of the whole content, is one zlib stream that every inflater reads as any other.
//
// What a piece compresses to depends on its own bytes, the bytes before it and the level alone, so
// several threads can compress the pieces of one file at once and the stream is byte for byte the same
// whatever the number of threads. The priming keeps the stream almost as small as one deflate run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "zuv/create/package_writer.h"

namespace zuv {

inline constexpr std::size_t DeflatePieceSize = std::size_t{256} * 1024;
// Deflate looks back at most 32 KiB: all of a piece's dictionary that it can use.
inline constexpr std::size_t DeflateDictionarySize = std::size_t{32} * 1024;

// The two bytes in front of a zlib stream made at `level`, as zlib itself writes them.
std::array<std::byte, 2> ZlibStreamHeader(int level);
// The four bytes after it: the content's Adler-32, most significant byte first.
std::array<std::byte, 4> ZlibStreamTrailer(std::uint32_t adler);

// Bytes whose growth leaves the new bytes as they are: a piece's buffer is filled right after, and
// zeroing a quarter of a megabyte for every small file would cost more than compressing it.
class ByteBuffer {
public:
    std::byte* data() { return storage_.get(); }
    const std::byte* data() const { return storage_.get(); }
    std::size_t size() const { return size_; }
    // Keeps the first bytes; the ones added are left uninitialised. Never gives memory back, so that a
    // buffer reused from piece to piece allocates only while it grows.
    void Resize(std::size_t size);
    operator std::span<const std::byte>() const { return {data(), size_}; }
    operator std::span<std::byte>() { return {data(), size_}; }

private:
    std::unique_ptr<std::byte[]> storage_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// One piece of a file's content, with the dictionary before it in the same buffer.
struct ContentPiece {
    ByteBuffer bytes;                 // the dictionary, then the piece
    std::size_t dictionary = 0;       // how many of `bytes` are the dictionary
    bool last = false;                // the piece that ends the file's content

    std::span<const std::byte> Content() const { return std::span<const std::byte>(bytes).subspan(dictionary); }
};

// A piece as deflate data, with what the stream's trailer needs of it.
struct DeflatedPiece {
    ByteBuffer data;
    std::uint32_t adler = 1;          // Adler-32 of the piece's content alone
    std::size_t length = 0;           // bytes of content
};

// Cuts a file's content, pulled from `read`, into pieces in order. Every piece but the last holds
// exactly DeflatePieceSize bytes; the last holds fewer, or none when the content fills whole pieces.
// Throws PackageWriteError once the content reaches 4 GiB, and what `read` throws.
class PieceReader {
public:
    explicit PieceReader(ContentReader read) : read_(std::move(read)) {}
    // Fills `piece` with the next piece and the dictionary before it. False after the last piece.
    bool Next(ContentPiece& piece);
    std::uint64_t ContentSize() const { return size_; }

private:
    ContentReader read_;
    std::vector<std::byte> tail_;     // the end of the previous piece: the next one's dictionary
    std::uint64_t size_ = 0;
    bool done_ = false;
};

// Deflates pieces at one level; one per thread, reused from piece to piece and file to file.
class PieceCompressor {
public:
    // Throws PackageWriteError for a level outside 0 to 9.
    explicit PieceCompressor(int level);
    ~PieceCompressor();
    PieceCompressor(const PieceCompressor&) = delete;
    PieceCompressor& operator=(const PieceCompressor&) = delete;

    void Compress(const ContentPiece& piece, DeflatedPiece& out);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

// The Adler-32 of two contents one after the other, from each one's own and the second one's length.
std::uint32_t CombineAdler(std::uint32_t first, std::uint32_t second, std::size_t secondLength);

}  // namespace zuv
