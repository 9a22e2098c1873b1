// How the preview tells text from other data, and turns it into the UTF-8 that a face shows.
//
// Text is data without control characters other than tab, LF and CR, in one of three encodings, asked in
// this order: UTF-16 with its byte order mark, UTF-8 (with or without its mark), Windows-1252 (in which
// the five bytes the code page leaves undefined count as control characters). Control characters are
// refused in every encoding, so that a file of zero bytes, which is valid UTF-8, shows as bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuv::app {

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

// The encoding in which `bytes` are text, or nullopt. With `cut`, the bytes are the first of a longer
// file: a character that the cut splits at their end is allowed, and left out of the text.
std::optional<TextEncoding> TextEncodingOf(std::span<const std::byte> bytes, bool cut);

struct DecodedText {
    std::string utf8;          // without the byte order mark
    std::size_t bytesUsed = 0;  // of the input, the mark included; less than its size only after a cut
};

// The text of `bytes` in `encoding` (as TextEncodingOf gave it for the same `cut`), as UTF-8.
DecodedText DecodeText(std::span<const std::byte> bytes, TextEncoding encoding, bool cut);

// Whether `text` is valid UTF-8: what every face's text control is handed.
bool IsValidUtf8(std::string_view text);

// What a face's text control is handed at a time: pieces of about PreviewPieceBytes that end at a line's
// end, never inside a character; lines longer than PreviewLineBytes go on in the next line, so that no
// control lays out a longer one (whose cost grows with the square of its length). A face that appends
// one piece each time its messages run keeps answering however long the text.
inline constexpr std::size_t PreviewPieceBytes = std::size_t{64} * 1024;
inline constexpr std::size_t PreviewLineBytes = 1024;
std::vector<std::string> ShownTextPieces(std::string_view text, std::size_t pieceBytes = PreviewPieceBytes,
                                         std::size_t lineBytes = PreviewLineBytes);

}  // namespace zuv::app
