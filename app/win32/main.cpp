// Start-up and shut-down of "ZUV Unpacker" on Windows: one main window, run until it is closed.
#include <windows.h>

#include "app/win32/main_window.h"
#include "app/win32/shell_calls.h"

using namespace zuv::app;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    {
        MainWindow form;
        form.Show(showCommand);
        // The package to open, read as wide characters: any name the file system holds.
        form.StartWith(ProgramArguments());
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // The program always ends with exit code 0.
    return 0;
}
