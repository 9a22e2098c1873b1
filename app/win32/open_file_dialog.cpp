#include "app/win32/open_file_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace zuv::app {

namespace {
// Room for a path as long as the system allows with long paths enabled, not only MAX_PATH.
constexpr DWORD NameBufferLength = 32768;
}  // namespace

OpenFileDialog::OpenFileDialog(std::wstring filter, DWORD options, std::wstring fileName)
    : FileName(std::move(fileName)), filter_(std::move(filter)), options_(options) {}

std::optional<std::filesystem::path> OpenFileDialog::Execute(HWND owner) {
    std::vector<wchar_t> name(NameBufferLength, L'\0');
    FileName.copy(name.data(), std::min<std::size_t>(FileName.size(), NameBufferLength - 1));

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    // c_str() adds the NUL that closes the list of filter pairs.
    request.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
    request.nFilterIndex = filter_.empty() ? 0 : 1;
    request.lpstrFile = name.data();
    request.nMaxFile = NameBufferLength;
    request.Flags = options_;
    if (!::GetOpenFileNameW(&request)) {
        if (const DWORD error = ::CommDlgExtendedError()) {
            char text[64];
            std::snprintf(text, sizeof text, "Cannot show the open dialog (error 0x%04lX)", static_cast<unsigned long>(error));
            throw std::runtime_error(text);
        }
        return std::nullopt;
    }
    FileName = name.data();
    return std::filesystem::path(FileName);
}

}  // namespace zuv::app
