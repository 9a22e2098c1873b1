/*
 * Wraps what the window asks of the shell and the clipboard. Splitting the command line drops the
 * program's own name. Opening a file and exploring a folder both go through one ShellExecuteExW
 * helper, which turns a failure into zuv::CannotOpenFile carrying the system's error code. Copying
 * text fills moveable global memory and hands it to the clipboard, freeing it here only when the
 * clipboard did not take it.
 */
#include "app/win32/shell_calls.h"

#include <shellapi.h>

#include <cstring>
#include <stdexcept>

#include "app/win32/text_conversion.h"
#include "zuv/common/errors.h"

namespace zuv::app {

std::vector<std::filesystem::path> SplitArguments(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(commandLine, &count);
    if (!arguments) throw std::runtime_error("Cannot read the command line");
    std::vector<std::filesystem::path> result;
    // Index 0 is the program's own name, so copying starts at 1; a count of 0 or 1 gives an empty
    // result.
    for (int index = 1; index < count; ++index) result.emplace_back(arguments[index]);
    ::LocalFree(arguments);
    return result;
}

std::vector<std::filesystem::path> ProgramArguments() {
    return SplitArguments(::GetCommandLineW());
}

namespace {

// The shell's `verb` (nullptr: its default, "open") on `file`, in `folder`.
void ExecuteWithShell(HWND owner, const wchar_t* verb, const std::filesystem::path& file,
                      const std::filesystem::path& folderPath) {
    // make_preferred turns forward slashes into backslashes for the shell; working on a copy
    // leaves the caller's path as it was.
    const std::wstring name = std::filesystem::path(file).make_preferred().wstring();
    const std::wstring folder = std::filesystem::path(folderPath).make_preferred().wstring();
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    open.lpVerb = verb;
    // The shell reports a failure itself only where asked to; the window shows its own box instead.
    open.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    open.hwnd = owner;
    open.lpFile = name.c_str();
    open.lpDirectory = folder.c_str();
    open.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&open)) {
        // The error is read at once, before WideToUtf8 or the exception's construction can make
        // other calls that overwrite it.
        const DWORD reason = ::GetLastError();
        throw zuv::CannotOpenFile(WideToUtf8(name), static_cast<int>(reason));
    }
}

}  // namespace

void OpenWithShell(HWND owner, const std::filesystem::path& file) {
    // A nullptr verb is the shell's default, and the file's own folder is the working folder:
    // "C:\a\b.txt" starts its application in "C:\a".
    ExecuteWithShell(owner, nullptr, file, file.parent_path());
}

void ExploreWithShell(HWND owner, const std::filesystem::path& folder) {
    // The folder is both the item explored and the working folder.
    ExecuteWithShell(owner, L"explore", folder, folder);
}

void CopyTextToClipboard(HWND owner, const std::wstring& text) {
    // The terminating null is copied too, as CF_UNICODETEXT needs: 5 characters with a 2-byte
    // wchar_t take (5 + 1) * 2 = 12 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) throw std::runtime_error("Cannot copy the name");
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    // The memory is filled before the clipboard is opened, so the clipboard is held only for the
    // hand-over; if it cannot be opened the memory is still ours to free.
    if (!::OpenClipboard(owner)) {
        ::GlobalFree(memory);
        throw std::runtime_error("Cannot open the clipboard");
    }
    ::EmptyClipboard();
    // The clipboard owns the memory once it has taken it.
    const bool taken = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    // A refused hand-over leaves the memory with this code, so it is freed here; by then the
    // clipboard has already been emptied and closed.
    if (!taken) {
        ::GlobalFree(memory);
        throw std::runtime_error("Cannot copy the name");
    }
}

}  // namespace zuv::app
