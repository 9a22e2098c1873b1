// What the window asks of the Windows shell and the clipboard: its own command line, read as wide
// characters; a file opened with the application the system has for its type; text on the clipboard.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zuv::app {

// The program's arguments after its own name, as the system split its wide command line.
std::vector<std::filesystem::path> ProgramArguments();
// `commandLine` split as the system splits a program's command line, without the program's name.
std::vector<std::filesystem::path> SplitArguments(const wchar_t* commandLine);

// Opens `file` with the system's application for its type, as a double click in Explorer would, and
// returns while it runs; fails with zuv::Error "Cannot open file ..." and the system's reason.
void OpenWithShell(HWND owner, const std::filesystem::path& file);
// Shows `folder` in Explorer (the shell's "explore"), and returns while it runs; fails as OpenWithShell.
void ExploreWithShell(HWND owner, const std::filesystem::path& folder);

// Puts `text` on the clipboard as CF_UNICODETEXT, in place of what it held.
void CopyTextToClipboard(HWND owner, const std::wstring& text);

}  // namespace zuv::app
