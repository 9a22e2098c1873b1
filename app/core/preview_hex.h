// The preview's view of bytes that are no text: one line per 16 bytes, its offset, the bytes in hex and
// the same bytes as text.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace zuv::app {

// "00000010  48 65 6C 6C 6F 2C 20 77  6F 72 6C 64 0A 00 01 02  Hello, world...."
// Lines end in "\n"; the offset has eight hex digits; a short last line is padded, so that its text
// stands under the text of the lines above. Printable ASCII shows as it is, every other byte as ".".
std::string HexDump(std::span<const std::byte> bytes);

// The length of each line of HexDump, without its "\n".
inline constexpr std::size_t HexDumpLineLength = 8 + 2 + 16 * 3 + 1 + 1 + 16;

}  // namespace zuv::app
