#include "app/win32/console_output.h"

#include <windows.h>

#include "app/core/application_title.h"
#include "app/win32/text_conversion.h"

namespace zuv::app {

namespace {

bool WriteToConsole(HANDLE console, const std::wstring& text) {
    DWORD written = 0;
    return ::WriteConsoleW(console, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

// A file or a pipe gets the lines as Windows programs write them, with "\r\n".
bool WriteToFile(HANDLE file, const std::string& text) {
    std::string lines;
    for (const char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    DWORD written = 0;
    return ::WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) &&
           written == lines.size();
}

}  // namespace

bool ShowTextForUser(const std::string& text) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output && output != INVALID_HANDLE_VALUE && ::GetFileType(output) != FILE_TYPE_UNKNOWN) {
        DWORD mode = 0;
        return ::GetConsoleMode(output, &mode) ? WriteToConsole(output, Utf8ToWide(text)) : WriteToFile(output, text);
    }
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, 0, nullptr);
        const bool written = console != INVALID_HANDLE_VALUE && WriteToConsole(console, Utf8ToWide(text));
        if (console != INVALID_HANDLE_VALUE) ::CloseHandle(console);
        ::FreeConsole();
        if (written) return true;
    }
    const std::wstring caption = Utf8ToWide(ApplicationTitle);
    return ::MessageBoxW(nullptr, Utf8ToWide(text).c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION) != 0;
}

}  // namespace zuv::app
