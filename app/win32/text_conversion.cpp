/*
 * Converts between UTF-8 and UTF-16 with the system's code-page functions, each in two passes: the
 * first call measures the result's length, the second fills a string of exactly that size. Empty
 * input returns at once, since a zero length makes the system call fail.
 */
#include "app/win32/text_conversion.h"

#include <windows.h>

#include <stdexcept>

namespace zuv::app {

std::wstring Utf8ToWide(std::string_view text) {
    if (text.empty()) return {};
    // The system calls take an int length, so longer text is refused before the cast.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) throw std::length_error("Text too long to show");
    const int length = static_cast<int>(text.size());
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (wide <= 0) throw std::runtime_error("Cannot convert text to UTF-16");
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), wide);
    return result;
}

std::string WideToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    if (text.size() > static_cast<std::size_t>(INT_MAX)) throw std::length_error("Text too long to convert");
    const int length = static_cast<int>(text.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) throw std::runtime_error("Cannot convert text to UTF-8");
    std::string result(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}

}  // namespace zuv::app
