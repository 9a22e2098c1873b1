/*
 * Two ways to turn stored 8-bit names into UTF-8: AnsiToUtf8 hands the text to the native
 * code-page converter, and Windows1252ToUtf8 converts by its own table, copying an ASCII prefix
 * unchanged and encoding each later byte.
 */
#include "zuv/ansi_text.h"

#include <array>
#include <cstdint>

#include "zuv/native_file.h"

namespace zuv {

namespace {
// Code points of the bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Handles code points up to 0xFFFF, which covers every value the table or a single byte can give;
// byte 0xE9, for example, becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}  // namespace

std::string AnsiToUtf8(std::string_view ansi) { return native::AnsiCodePageToUtf8(ansi); }

std::string Windows1252ToUtf8(std::string_view ansi) {
    // Most names are ASCII, which reads the same in both.
    std::size_t ascii = 0;
    while (ascii < ansi.size() && static_cast<std::uint8_t>(ansi[ascii]) < 0x80) ++ascii;
    // The ASCII prefix is copied in one piece; a name made only of ASCII returns here without any
    // per-byte work.
    std::string out(ansi.substr(0, ascii));
    if (ascii == ansi.size()) return out;
    out.reserve(ansi.size() + 8);
    for (char byte : ansi.substr(ascii)) {
        auto b = static_cast<std::uint8_t>(byte);
        // Only 0x80..0x9F go through the table; any other byte is its own code point, as in
        // Latin-1.
        char32_t c = (b >= 0x80 && b < 0xA0) ? HighControls[b - 0x80] : char32_t{b};
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace zuv
