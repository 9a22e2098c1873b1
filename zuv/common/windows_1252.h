// Windows-1252, the code page that stored names are read in on every system but Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zuv {

// Returns Windows-1252 bytes as UTF-8. The five bytes that the code page leaves undefined map to the
// control characters of the same value, as Windows itself does, so every byte has a character. Never
// throws but std::bad_alloc.
std::string Windows1252ToUtf8(std::string_view ansi);

// Returns UTF-8 text as Windows-1252 bytes, the inverse of Windows1252ToUtf8; nullopt when the text is
// not UTF-8 or holds a character that the code page has not.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

}  // namespace zuv
