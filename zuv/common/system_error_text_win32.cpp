// The system's description of an error on Windows: FormatMessage's text.
#include "zuv/common/errors.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cwctype>

#include "zuv/common/utf16_text_internal.h"

namespace zuv {

std::string SystemErrorText(int osError) {
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address
    // through `text`, hence the cast of its address.
    DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(osError), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring wide(text ? text : L"", length);
    // The system allocated this buffer, so it is freed with LocalFree once copied.
    if (text) ::LocalFree(text);
    while (!wide.empty() && (wide.back() == L'.' || std::iswspace(wide.back()))) wide.pop_back();
    // Text that is empty, or only dots and spaces, falls back to the number, e.g. "Error 5".
    if (wide.empty()) return "Error " + std::to_string(osError);
    return Utf16ToUtf8(wide);
}

}  // namespace zuv
