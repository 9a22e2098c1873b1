// One of the window's two open-file dialogs: the system's GetOpenFileNameW with fixed options, a filter,
// and a file name that it keeps from one showing to the next.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <filesystem>
#include <optional>
#include <string>

namespace zuv::app {

class OpenFileDialog {
public:
    // `filter` as GetOpenFileNameW takes it: pairs of description and pattern, each ended by a NUL
    // character (the list's closing NUL is added); empty lists every file. `options` are OFN_ flags.
    OpenFileDialog(std::wstring filter, DWORD options, std::wstring fileName = {});

    // Shows the dialog modally over `owner` in the folder and with the name of FileName. A confirmed
    // choice becomes FileName and is returned as a full path; a cancel returns nullopt and keeps
    // FileName. A dialog the system cannot show fails with its error code.
    std::optional<std::filesystem::path> Execute(HWND owner);

    std::wstring FileName;

private:
    std::wstring filter_;
    DWORD options_;
};

}  // namespace zuv::app
