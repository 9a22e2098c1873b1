// Stored names are 8-bit text in the system's ANSI code page on Windows, in Windows-1252 elsewhere
// (common/windows_1252.h). The library keeps the bytes; programs show them decoded.
#pragma once

#include <string>
#include <string_view>

namespace zuv {

// Returns stored text as UTF-8, as this system reads it: through the ANSI code page on Windows, as
// Windows-1252 elsewhere. Paths, listings and patterns all see this one decoding. Never throws but
// std::bad_alloc.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace zuv
