// Start-up and shut-down of "ZUV Unpacker" on Windows: one main window, run until it is closed.
// --help and --version are answered without a window (console_output.h).
#include <windows.h>

#include "app/core/command_line.h"
#include "app/core/private_folder.h"
#include "app/win32/console_output.h"
#include "app/win32/main_window.h"
#include "app/win32/shell_calls.h"

using namespace zuv::app;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    // The arguments, read as wide characters: any name the file system holds.
    const std::vector<std::filesystem::path> arguments = ProgramArguments();
    const CommandLine line = ReadCommandLine(arguments);
    if (line.request != CommandLine::Request::Window) {
        const bool shown = ShowTextForUser(line.request == CommandLine::Request::Help ? HelpText() : VersionText());
        return shown ? 0 : CommandLineFailed;
    }
    // What earlier runs that were killed left in their private folders goes first.
    RemoveFoldersOfEndedRuns();
    int status = 0;
    {
        MainWindow form;
        form.Show(showCommand);
        form.StartWith(arguments);
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        status = form.Core().ExitStatus();
    }
    return status;
}
