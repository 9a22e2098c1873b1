// The status bar's "Show folder" button, offered after an unpack that wrote every file: a child of the
// status bar at its right end, beside the size grip, hidden until the core offers it.
#pragma once

#include <windows.h>

#include "app/win32/dpi_scale.h"

namespace zuv::app {

class ShowFolderButton {
public:
    // A child of `statusBar` in `font` and at `scale`; a click sends WM_COMMAND with `id` to `window`.
    ShowFolderButton(HWND statusBar, HWND window, int id, HFONT font, const DpiScale& scale);
    ~ShowFolderButton();
    ShowFolderButton(const ShowFolderButton&) = delete;
    ShowFolderButton& operator=(const ShowFolderButton&) = delete;

    HWND Handle() const { return button_; }
    void Show(bool shown);
    // The caption in `font`, the button sized at `scale`.
    void Rescale(HFONT font, const DpiScale& scale);

private:
    void Place();

    HWND statusBar_;
    HWND window_;
    HWND button_;
    DpiScale scale_;
    int width_ = 0;
};

}  // namespace zuv::app
