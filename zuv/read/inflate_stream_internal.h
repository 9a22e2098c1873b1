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

    // The whole decoder at one output position, kept to resume inflating there later: the window of up
    // to 32 KiB of output before it, its place in the stream (bit by bit) and the running checksum, so
    // that a resumed stream gives the same bytes and the same outcome as one that went on. The input it
    // had in hand is not kept: it is the last `unreadInput` bytes of the pieces that the source had
    // handed out, to be given back on resuming.
    class Snapshot {
    public:
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        ~Snapshot();
        std::size_t unreadInput() const noexcept;
        // About what it holds: the window and the decoder's tables.
        static constexpr std::size_t MemoryBytes = std::size_t{40} * 1024;

    private:
        friend class InflateStream;
        Snapshot();
        struct Copy;
        std::unique_ptr<Copy> copy_;
    };

    // Throws "Error" when inflate cannot be set up.
    explicit InflateStream(Source source);
    // Resumes where `snapshot` was taken: `unread` is the input it had in hand (its unreadInput()
    // bytes), then the source's next pieces. Throws "Error" when inflate cannot be set up.
    InflateStream(Source source, const Snapshot& snapshot, std::span<const std::byte> unread);
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    // Produces up to out.size() bytes and returns the count. Fewer come back only when the stored data
    // is used up or the stream has ended. Throws "Error" for anything inflate refuses: a damaged header,
    // block or code, a stream that asks for a preset dictionary, a trailer that does not match.
    std::size_t Read(std::span<std::byte> out);

    // Whether inflate has reached the end of the stream, its trailer compared.
    bool Ended() const noexcept;
    // The decoder as it stands now; throws "Error" when there is no memory for the copy.
    std::unique_ptr<Snapshot> Take() const;

    // Whether the last "Error" was a trailer that does not match the data.
    bool ChecksumFailed() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zuv
