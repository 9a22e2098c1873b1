// What `zuv` needs of the system besides files: its arguments as UTF-8 text, the console, and whether a
// stream is a terminal. platform_posix.cpp and platform_win32.cpp; the commands above are the same on
// every system.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace zuv::cli {

// Sets the process up before any command: output as UTF-8 text, and on POSIX a file-size limit that
// fails a write ("Stream write error") instead of killing the tool with its temporary file left behind.
void PrepareProcess();

// The path that an argument (UTF-8 text) names.
std::filesystem::path ArgumentPath(const std::string& argument);

// Whether `stream` is an interactive terminal: a console on Windows, where NUL is none.
bool IsTerminal(std::FILE* stream);

// The width of the terminal in columns; 80 when it cannot be told.
std::size_t TerminalColumns(std::FILE* terminal);

// Lets the terminal obey the escape sequence that erases a line; false when it cannot, and then nothing
// may draw a progress line on it.
bool EnableLineErasing(std::FILE* terminal);

}  // namespace zuv::cli
