#include "zuv/create/deflate_pieces_internal.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace zuv {

std::array<std::byte, 2> ZlibStreamHeader(int level) {
    // The compression method byte of a 32 KiB window, then the level's flags and the check bits that
    // make the two bytes a multiple of 31.
    const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (0x78u << 8) | (levelFlags << 6);
    header += 31 - header % 31;
    return {static_cast<std::byte>(header >> 8), static_cast<std::byte>(header & 0xFF)};
}

std::array<std::byte, 4> ZlibStreamTrailer(std::uint32_t adler) {
    return {static_cast<std::byte>(adler >> 24), static_cast<std::byte>((adler >> 16) & 0xFF),
            static_cast<std::byte>((adler >> 8) & 0xFF), static_cast<std::byte>(adler & 0xFF)};
}

std::uint32_t CombineAdler(std::uint32_t first, std::uint32_t second, std::size_t secondLength) {
    return static_cast<std::uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

void ByteBuffer::Resize(std::size_t size) {
    if (size > capacity_) {
        // Not make_unique: that would zero the new bytes.
        std::unique_ptr<std::byte[]> grown(new std::byte[size]);
        if (size_ != 0) std::memcpy(grown.get(), storage_.get(), size_);
        storage_ = std::move(grown);
        capacity_ = size;
    }
    size_ = size;
}

bool PieceReader::Next(ContentPiece& piece) {
    if (done_) return false;
    piece.dictionary = tail_.size();
    piece.bytes.Resize(tail_.size() + DeflatePieceSize);
    if (!tail_.empty()) std::memcpy(piece.bytes.data(), tail_.data(), tail_.size());
    // A reader may hand over fewer bytes than asked before its end; the piece is filled whole all the
    // same, so that where the pieces fall depends on the content alone.
    std::size_t filled = 0;
    while (filled < DeflatePieceSize) {
        const std::size_t got = read_(std::span<std::byte>(piece.bytes).subspan(piece.dictionary + filled));
        if (got == 0) break;
        filled += got;
    }
    size_ += filled;
    if (size_ > MaxStoredFileSize) throw PackageWriteError("a stored file must be smaller than 4 GiB");
    piece.bytes.Resize(piece.dictionary + filled);
    piece.last = filled < DeflatePieceSize;
    done_ = piece.last;
    // Only a full piece has a next one; it looks back into this one's last 32 KiB.
    if (!piece.last) {
        const std::byte* end = piece.bytes.data() + piece.bytes.size();
        tail_.assign(end - DeflateDictionarySize, end);
    }
    return true;
}

struct PieceCompressor::Stream {
    z_stream z{};
};

PieceCompressor::PieceCompressor(int level) : stream_(std::make_unique<Stream>()) {
    // Raw deflate: the zlib header and trailer belong to the whole stream, not to a piece.
    if (level < 0 || level > 9 ||
        deflateInit2(&stream_->z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw PackageWriteError("compression level " + std::to_string(level) + " is not 0 to 9");
    }
}

PieceCompressor::~PieceCompressor() { deflateEnd(&stream_->z); }

void PieceCompressor::Compress(const ContentPiece& piece, DeflatedPiece& out) {
    z_stream& z = stream_->z;
    deflateReset(&z);
    if (piece.dictionary != 0) {
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(piece.bytes.data()), static_cast<uInt>(piece.dictionary));
    }
    const std::span<const std::byte> content = piece.Content();
    // Room for the worst case, the sync flush's marker included, so that one call does it all.
    out.data.Resize(deflateBound(&z, static_cast<uLong>(content.size())) + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data.data());
    z.avail_out = static_cast<uInt>(out.data.size());
    const int result = deflate(&z, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
    if (result != (piece.last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) {
        throw PackageWriteError("deflate failed (" + std::to_string(result) + ")");
    }
    out.data.Resize(out.data.size() - z.avail_out);
    out.length = content.size();
    out.adler = static_cast<std::uint32_t>(
        adler32(1, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
}

}  // namespace zuv
