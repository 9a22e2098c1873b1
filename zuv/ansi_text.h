// Stored names are 8-bit text in Windows-1252. The library keeps the bytes; faces show them decoded.
#pragma once

#include <string>
#include <string_view>

namespace zuv {

// Windows-1252 bytes to UTF-8. The five bytes that code page leaves undefined map to the control
// characters of the same value, as Windows itself does, so every byte has a character.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace zuv
