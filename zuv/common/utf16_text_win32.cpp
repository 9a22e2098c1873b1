/*
 * Converts wide text to UTF-8 by asking WideCharToMultiByte for the byte count, then converting
 * into a string of that size.
 */
#include "zuv/common/utf16_text_internal.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace zuv {

std::string Utf16ToUtf8(std::wstring_view wide) {
    // A zero length would make the call fail.
    if (wide.empty()) return {};
    int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

}  // namespace zuv
