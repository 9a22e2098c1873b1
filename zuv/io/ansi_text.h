// Stored names are 8-bit text in the system's ANSI code page on Windows, in Windows-1252 elsewhere. The
// library keeps the bytes; faces show them decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zuv {

// Stored text to UTF-8, as this system reads it: through the ANSI code page on Windows, as Windows-1252
// elsewhere. Paths, listings and patterns all see this one decoding.
std::string AnsiToUtf8(std::string_view ansi);

// Windows-1252 bytes to UTF-8. The five bytes that code page leaves undefined map to the control
// characters of the same value, as Windows itself does, so every byte has a character.
std::string Windows1252ToUtf8(std::string_view ansi);

// UTF-8 text to Windows-1252 bytes, the inverse of Windows1252ToUtf8; nullopt when the text is not
// UTF-8 or holds a character that the code page has not.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

}  // namespace zuv
