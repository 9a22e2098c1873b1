// A read-only zlib decompression stream over a source of stored bytes.
//
// It expects a zlib stream (2-byte header, deflate data, Adler-32 trailer, window up to 32 KiB) and
// pulls its input from the source in pieces of at most 65,536 bytes, counted from the start of the
// stored data. Inflate runs without flushing on the input in hand, so whether the trailer is compared
// depends only on whether it is in hand when the last wanted byte comes out.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace zuv {

inline constexpr std::size_t InflateInputPiece = 65536;

class InflateStream {
public:
    // Fills the buffer with up to buffer.size() stored bytes (at most InflateInputPiece) and returns the
    // count; 0 means the stored data is used up.
    using Source = std::function<std::size_t(std::span<std::byte> buffer)>;

    // Throws "Error" when inflate cannot be set up.
    explicit InflateStream(Source source);
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    // Produces up to out.size() bytes and returns the count. Fewer come back only when the stored data
    // is used up or the stream has ended. Throws "Error" for anything inflate refuses: a damaged header,
    // block or code, a stream that asks for a preset dictionary, a trailer that does not match.
    std::size_t Read(std::span<std::byte> out);

    // Whether inflate has reached the end of the stream, its trailer compared.
    bool Ended() const noexcept;
    // Whether the last "Error" was a trailer that does not match the data.
    bool ChecksumFailed() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zuv
