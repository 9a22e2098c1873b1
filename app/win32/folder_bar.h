// The folder view's controls on Win32: the "Folders" toggle in the tool bar after the filter box, and
// the path bar on a line of its own below the tool bar while the view is shown, with "Up", the editable
// folder path and the filter's scope. They show what the core's FolderBar says; the window forwards
// their clicks to the core.
#pragma once

#include <windows.h>

#include <string>

#include "app/core/folder_bar.h"
#include "app/win32/dpi_scale.h"

namespace zuv::app {

class FolderBarWindow {
public:
    // What a WM_COMMAND from one of the controls asks for.
    enum class Gesture { None, Toggle, Up, Scope };

    // The toggle in `toolBar`, the path bar's controls in `window`, all in `font` and at `scale`.
    FolderBarWindow(HWND window, HWND toolBar, HFONT font, const DpiScale& scale);
    FolderBarWindow(const FolderBarWindow&) = delete;
    FolderBarWindow& operator=(const FolderBarWindow&) = delete;

    HWND Toggle() const { return toggle_; }
    HWND UpButton() const { return up_; }
    HWND PathEdit() const { return path_; }
    HWND ScopeBox() const { return scope_; }

    // The controls in `font`, measured at `scale`; the window places them again.
    void Rescale(HFONT font, const DpiScale& scale);
    void Show(const FolderBar& bar);
    bool Shown() const { return shown_; }
    bool ToggleDown() const;
    FilterScope Scope() const;
    std::string PathText() const;
    Gesture CommandFrom(HWND control, WORD notification) const;

    // Places the toggle right of the filter box (whose right edge in the bar is `afterFilter`) and the
    // path bar from `top` across `width`: its height, 0 while hidden.
    int Place(int afterFilter, int top, int width);

private:
    HWND toggle_;
    HWND up_;
    HWND path_;
    HWND scope_;
    DpiScale scale_;
    int height_ = 0;
    int toggleWidth_ = 0;
    int upWidth_ = 0;
    int scopeWidth_ = 0;
    bool shown_ = false;
};

}  // namespace zuv::app
