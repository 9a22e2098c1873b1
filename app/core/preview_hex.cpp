/*
 * Renders bytes as a fixed-width dump, one 16-byte line per outer pass. Each line's
 * printable-ASCII column is gathered beside the hex, so both close together.
 */
#include "app/core/preview_hex.h"

#include <cstdint>

namespace zuv::app {

std::string HexDump(std::span<const std::byte> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    // Every line is HexDumpLineLength plus its newline, so 17 bytes give 2 lines of 77, 154
    // characters.
    out.reserve((bytes.size() + 15) / 16 * (HexDumpLineLength + 1));
    for (std::size_t line = 0; line < bytes.size(); line += 16) {
        // Eight hex digits of the line's own offset, most significant first.
        for (int shift = 28; shift >= 0; shift -= 4) out += Digits[(line >> shift) & 0xF];
        out += "  ";
        std::string text;
        for (std::size_t i = line; i < line + 16; ++i) {
            if (i == line + 8) out += ' ';
            if (i < bytes.size()) {
                const auto b = static_cast<std::uint8_t>(bytes[i]);
                out += Digits[b >> 4];
                out += Digits[b & 0xF];
                out += ' ';
                text += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
            } else {
                out += "   ";
                text += ' ';
            }
        }
        out += ' ';
        out += text;
        out += '\n';
    }
    return out;
}

}  // namespace zuv::app
