/*
 * Makes text fit to show on a terminal. EscapeControls copies UTF-8 as it is, except that C0
 * controls, DEL and two-byte C1 sequences become \xHH. DisplayName runs AnsiToUtf8 on a stored
 * name and then escapes it. DisplayWidth and FitToWidth both count one column for each byte that
 * is not a UTF-8 continuation byte, so they agree with each other.
 */
#include "cli/display_text.h"

#include "zuv/io/ansi_text.h"

namespace zuv::cli {

namespace {

void AppendEscaped(std::string& out, unsigned char code) {
    constexpr char Hex[] = "0123456789abcdef";
    out += "\\x";
    out += Hex[code >> 4];
    out += Hex[code & 0xF];
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string EscapeControls(std::string_view utf8) {
    // The text up to the first byte that could start a control goes as it is.
    std::size_t plain = 0;
    while (plain < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[plain]);
        // 0xC2 also ends the fast scan, because it leads every C1 sequence; a 0xC2 that leads any
        // other character is still copied unchanged by the loop below.
        if (byte < 0x20 || byte == 0x7F || byte == 0xC2) break;
        ++plain;
    }
    std::string out(utf8.substr(0, plain));
    if (plain == utf8.size()) return out;
    out.reserve(utf8.size() + 8);
    for (std::size_t i = plain; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscaped(out, byte);
        } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // U+0080..U+009F: the C1 controls, which some terminals obey as escape sequences.
            AppendEscaped(out, static_cast<unsigned char>(utf8[++i]));
        } else {
            out += utf8[i];
        }
    }
    return out;
}

std::string DisplayName(std::string_view storedName) { return EscapeControls(AnsiToUtf8(storedName)); }

std::size_t DisplayWidth(std::string_view utf8) {
    std::size_t width = 0;
    for (char c : utf8) {
        if (!IsContinuation(static_cast<unsigned char>(c))) ++width;
    }
    return width;
}

std::string_view FitToWidth(std::string_view utf8, std::size_t columns) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(utf8[i]))) continue;
        // The cut comes at the first lead byte past the limit, so no code point is split: "aé"
        // with columns 1 gives "a".
        if (width == columns) return utf8.substr(0, i);
        ++width;
    }
    return utf8;
}

}  // namespace zuv::cli
