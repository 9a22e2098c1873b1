#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "cli/platform.h"

namespace zuv::cli {

namespace {

HANDLE HandleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

UINT startingOutputCodePage = 0;

void RestoreOutputCodePage() { ::SetConsoleOutputCP(startingOutputCodePage); }

}  // namespace

void PrepareProcess() {
    // The same bytes as on every other system: lines end in "\n", which consoles take as well, and a
    // listing that a script reads or compares is identical everywhere.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Everything the tool prints is UTF-8; the console shows it as such, and gets its own code page back
    // when the tool ends.
    startingOutputCodePage = ::GetConsoleOutputCP();
    if (startingOutputCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreOutputCodePage);
}

std::filesystem::path ArgumentPath(const std::string& argument) {
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

// A console answers GetConsoleMode; a file, a pipe or NUL does not.
bool IsTerminal(std::FILE* stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(HandleOf(stream), &mode) != 0;
}

std::size_t TerminalColumns(std::FILE* terminal) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(HandleOf(terminal), &info)) return 80;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : 80;
}

bool EnableLineErasing(std::FILE* terminal) {
    const HANDLE console = HandleOf(terminal);
    DWORD mode = 0;
    if (!::GetConsoleMode(console, &mode)) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace zuv::cli
