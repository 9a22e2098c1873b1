/*
 * Tells text from other data by scanning it once for each candidate encoding, then decodes by
 * running the chosen scan again with an output string. Each scanner returns how many input bytes
 * form whole characters, which becomes bytesUsed, or nullopt for data that is not text.
 * ShownTextPieces works apart from this, on the decoded UTF-8.
 */
#include "app/core/preview_text.h"

#include <algorithm>
#include <cstdint>

#include "zuv/common/utf8_text.h"
#include "zuv/common/windows_1252.h"

namespace zuv::app {

namespace {

using zuv::Utf8Character;
using zuv::Utf8CharacterAt;

using Bytes = std::span<const std::byte>;

std::uint8_t At(Bytes bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }

// Tab, LF and CR pass; the rest of C0, DEL (0x7F) and the C1 range 0x80–0x9F do not, in whichever
// encoding they came.
bool IsControl(char32_t c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F); }

bool HasUtf8Mark(Bytes bytes) {
    return bytes.size() >= 3 && At(bytes, 0) == 0xEF && At(bytes, 1) == 0xBB && At(bytes, 2) == 0xBF;
}

// The bytes of valid UTF-8 text without control characters that `bytes` starts with, when all of them
// are (a sequence cut at the end allowed with `cut`); nullopt otherwise. Appends the text to `out`.
std::optional<std::size_t> ScanUtf8(Bytes bytes, bool cut, std::string* out) {
    // The UTF-8 mark is skipped, not copied, yet counted in the returned length, so bytesUsed
    // includes it.
    std::size_t i = HasUtf8Mark(bytes) ? 3 : 0;
    while (i < bytes.size()) {
        const Utf8Character next = Utf8CharacterAt(bytes, i);
        if (next.kind == Utf8Character::Kind::Cut) return cut ? std::optional(i) : std::nullopt;
        if (next.kind == Utf8Character::Kind::Invalid || IsControl(next.c)) return std::nullopt;
        if (out) out->append(reinterpret_cast<const char*>(bytes.data() + i), next.length);
        i += next.length;
    }
    return i;
}

std::optional<std::size_t> ScanUtf16(Bytes bytes, bool bigEndian, bool cut, std::string* out) {
    const auto unit = [&](std::size_t i) -> char32_t {
        return bigEndian ? char32_t(At(bytes, i) << 8 | At(bytes, i + 1)) : char32_t(At(bytes, i + 1) << 8 | At(bytes, i));
    };
    std::size_t i = 2;  // after the byte order mark
    while (i < bytes.size()) {
        // A single byte left over is half a code unit: with cut the text ends before it, otherwise
        // the data is no UTF-16.
        if (i + 1 >= bytes.size()) return cut ? std::optional(i) : std::nullopt;
        char32_t c = unit(i);
        std::size_t length = 2;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs its low one in the next two bytes; a pair split by the cut
            // ends the text before the pair.
            if (i + 3 >= bytes.size()) return cut ? std::optional(i) : std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            length = 4;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        if (IsControl(c)) return std::nullopt;
        if (out) zuv::AppendUtf8(*out, c);
        i += length;
    }
    return i;
}

// Windows-1252: control bytes, and the five the code page leaves undefined, are no text.
bool Windows1252Text(Bytes bytes) {
    for (const std::byte b : bytes) {
        const std::uint8_t c = static_cast<std::uint8_t>(b);
        // The C1 range is let through here because in Windows-1252 bytes 0x80–0x9F are printable
        // characters, apart from the five refused below.
        if (IsControl(c) && c < 0x80) return false;
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return false;
    }
    return true;
}

std::optional<bool> Utf16Mark(Bytes bytes) {
    if (bytes.size() < 2) return std::nullopt;
    if (At(bytes, 0) == 0xFF && At(bytes, 1) == 0xFE) return false;
    if (At(bytes, 0) == 0xFE && At(bytes, 1) == 0xFF) return true;
    return std::nullopt;
}

}  // namespace

std::optional<TextEncoding> TextEncodingOf(Bytes bytes, bool cut) {
    // A UTF-16 mark whose content fails the scan falls through to the later tests; FF FE are both
    // letters in Windows-1252, so such data may still pass as that.
    if (const std::optional<bool> bigEndian = Utf16Mark(bytes)) {
        if (ScanUtf16(bytes, *bigEndian, cut, nullptr)) {
            return *bigEndian ? TextEncoding::Utf16BigEndian : TextEncoding::Utf16LittleEndian;
        }
    }
    if (ScanUtf8(bytes, cut, nullptr)) return TextEncoding::Utf8;
    if (Windows1252Text(bytes)) return TextEncoding::Windows1252;
    return std::nullopt;
}

DecodedText DecodeText(Bytes bytes, TextEncoding encoding, bool cut) {
    DecodedText text;
    switch (encoding) {
        case TextEncoding::Utf8:
            // If this scan refuses the bytes, the result is empty text with bytesUsed 0.
            text.bytesUsed = ScanUtf8(bytes, cut, &text.utf8).value_or(0);
            break;
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian:
            text.bytesUsed =
                ScanUtf16(bytes, encoding == TextEncoding::Utf16BigEndian, cut, &text.utf8).value_or(0);
            break;
        case TextEncoding::Windows1252:
            text.utf8 = zuv::Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            text.bytesUsed = bytes.size();
            break;
    }
    return text;
}

bool IsValidUtf8(std::string_view text) {
    const Bytes bytes(reinterpret_cast<const std::byte*>(text.data()), text.size());
    for (std::size_t i = 0; i < bytes.size();) {
        // Unlike ScanUtf8, a sequence cut at the end counts as invalid, and control characters are
        // allowed.
        const Utf8Character next = Utf8CharacterAt(bytes, i);
        if (next.kind != Utf8Character::Kind::Valid) return false;
        i += next.length;
    }
    return true;
}

std::vector<std::string> ShownTextPieces(std::string_view text, std::size_t pieceBytes, std::size_t lineBytes) {
    std::vector<std::string> pieces(1);
    pieces.back().reserve(std::min(text.size(), pieceBytes + lineBytes + 1));
    std::size_t line = 0;  // bytes since the last line's end
    for (const char c : text) {
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        // A break goes only before a character's first byte and never before a '\n'; with
        // lineBytes 1024, 2500 ASCII bytes without a newline come out as lines of 1024, 1024 and
        // 452.
        if (line >= lineBytes && !continuation && c != '\n') {
            pieces.back() += '\n';
            line = 0;
        }
        // A new piece starts only at a line's start, so pieces split just after a newline, real or
        // inserted, and one may pass pieceBytes by about a line.
        if (line == 0 && pieces.back().size() >= pieceBytes) {
            pieces.emplace_back().reserve(std::min(text.size(), pieceBytes + lineBytes + 1));
        }
        pieces.back() += c;
        // `line` counts bytes, not characters: three-byte characters break after 342 of them, at
        // 1026 bytes.
        line = c == '\n' ? 0 : line + 1;
    }
    return pieces;
}

}  // namespace zuv::app
