// A little-endian cursor over a byte buffer that knows how much is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace zuv {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> bytes) noexcept : bytes_(bytes) {}

    std::size_t remaining() const noexcept { return bytes_.size() - at_; }

    // Callers check remaining() first: a record is decoded only once all its bytes are in hand.
    std::uint8_t U8() noexcept { return static_cast<std::uint8_t>(bytes_[at_++]); }
    std::uint16_t U16() noexcept {
        std::uint16_t low = U8();
        return static_cast<std::uint16_t>(low | (std::uint16_t{U8()} << 8));
    }
    std::uint32_t U32() noexcept {
        std::uint32_t low = U16();
        return low | (std::uint32_t{U16()} << 16);
    }
    std::int32_t I32() noexcept { return static_cast<std::int32_t>(U32()); }
    void Copy(void* out, std::size_t count) noexcept {
        std::memcpy(out, bytes_.data() + at_, count);
        at_ += count;
    }

private:
    std::span<const std::byte> bytes_;
    std::size_t at_ = 0;
};

}  // namespace zuv
