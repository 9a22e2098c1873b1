// Start-up and shut-down of "ZUV Unpacker" on Windows: one main window, run until it is closed.
#include <windows.h>
#include <commctrl.h>

#include "app/core/program_state.h"
#include "app/win32/Unit1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES;
    ::InitCommonControlsEx(&controls);
    {
        TForm1 form;
        form.Show(showCommand);
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    ReleaseProgramState();
    // The program always ends with exit code 0.
    return 0;
}
