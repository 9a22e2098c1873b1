/*
 * Encodes a code point as UTF-8, and decodes the character at a byte offset as valid, invalid or
 * cut short by the end of the bytes. The decoder takes the sequence length and payload bits from
 * the lead byte, then folds in six bits from each continuation byte.
 */
#include "zuv/common/utf8_text.h"

#include <cstdint>

namespace zuv {

// Picks the shortest form by range, e.g. U+00E9 is below 0x800, so it gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Utf8Character Utf8CharacterAt(std::span<const std::byte> bytes, std::size_t at) {
    using Kind = Utf8Character::Kind;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return {Kind::Valid, lead, 1};
    std::size_t length;
    char32_t c;
    // Leads 0x80 to 0xC1 (stray continuations and overlong two-byte starts) and 0xF5 up fall to
    // the default, which is Invalid.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07;
    } else {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        // Running out of bytes before any bad byte is seen reports Cut with zero length.
        if (at + k >= bytes.size()) return {Kind::Cut, 0, 0};
        const std::uint8_t next = byte(at + k);
        if ((next & 0xC0) != 0x80) return {};
        // Overlong forms, surrogates and code points past U+10FFFF show in the second byte, so that a
        // sequence cut after it is refused at once rather than called cut.
        if (k == 1 && ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next >= 0xA0) ||
                       (lead == 0xF0 && next < 0x90) || (lead == 0xF4 && next >= 0x90))) {
            return {};
        }
        c = (c << 6) | (next & 0x3F);
    }
    return {Kind::Valid, c, length};
}

}  // namespace zuv
