#include "zuv/common/windows_1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "zuv/common/utf8_text.h"

namespace zuv {

namespace {
// Code points of the bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The next code point of UTF-8 text, consumed from `text`; nullopt for bytes that are not UTF-8.
std::optional<char32_t> NextCodePoint(std::string_view& text) {
    const Utf8Character next = Utf8CharacterAt(std::as_bytes(std::span(text.data(), text.size())), 0);
    if (next.kind != Utf8Character::Kind::Valid) return std::nullopt;
    text.remove_prefix(next.length);
    return next.c;
}
}  // namespace

std::string Windows1252ToUtf8(std::string_view ansi) {
    // Most names are ASCII, which reads the same in both.
    std::size_t ascii = 0;
    while (ascii < ansi.size() && static_cast<std::uint8_t>(ansi[ascii]) < 0x80) ++ascii;
    std::string out(ansi.substr(0, ascii));
    if (ascii == ansi.size()) return out;
    out.reserve(ansi.size() + 8);
    for (char byte : ansi.substr(ascii)) {
        auto b = static_cast<std::uint8_t>(byte);
        char32_t c = (b >= 0x80 && b < 0xA0) ? HighControls[b - 0x80] : char32_t{b};
        AppendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::optional<char32_t> c = NextCodePoint(utf8);
        if (!c) return std::nullopt;
        if (*c < 0x80 || (*c >= 0xA0 && *c <= 0xFF)) {
            out += static_cast<char>(*c);
            continue;
        }
        const auto* high = std::find(HighControls.begin(), HighControls.end(), *c);
        if (high == HighControls.end()) return std::nullopt;
        out += static_cast<char>(0x80 + (high - HighControls.begin()));
    }
    return out;
}

}  // namespace zuv
