/*
 * Creates the "Show folder" push button as a child of the status bar, and hooks the bar's messages
 * so that the button's click reaches the main window and the button's place follows the bar's
 * size. Rescale measures the caption in the font to set the button's width, and Place puts it at
 * the bar's right end, left of the size grip. Show places the button before showing it. The
 * destructor removes the hook under the same `this` key it was added with.
 */
#include "app/win32/show_folder_button.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "app/core/report_texts.h"
#include "app/win32/text_conversion.h"
#include "app/win32/window_hook.h"

namespace zuv::app {

namespace {
constexpr int TextMargin = 16;  // around the caption, which sets the button's width; at 96 DPI
}  // namespace

ShowFolderButton::ShowFolderButton(HWND statusBar, HWND window, int id, HFONT font, const DpiScale& scale)
    : statusBar_(statusBar), window_(window) {
    const std::wstring caption = Utf8ToWide(ShowFolderCaption);
    // Created at zero size and without WS_VISIBLE; Rescale below sets the width, and Place the
    // position once the button is shown.
    button_ = ::CreateWindowExW(0, WC_BUTTONW, caption.c_str(), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                                statusBar, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!button_) throw std::runtime_error("Cannot create the status bar's controls");
    Rescale(font, scale);
    // The status bar keeps its children's commands to itself; the window is told of the click.
    WatchMessages(statusBar_, this, [this](UINT message, WPARAM wParam, LPARAM lParam, const std::function<LRESULT()>& next) {
        // The button's command goes to the window instead of the status bar's own handling.
        if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == button_)
            return ::SendMessageW(window_, WM_COMMAND, wParam, lParam);
        const LRESULT result = next();
        // Placing runs after the bar has handled its own resize, so the new client width is read;
        // a hidden button is placed later, by Show.
        if (message == WM_SIZE && ::IsWindowVisible(button_)) Place();
        return result;
    });
}

void ShowFolderButton::Rescale(HFONT font, const DpiScale& scale) {
    scale_ = scale;
    ::SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const std::wstring caption = Utf8ToWide(ShowFolderCaption);
    SIZE extent{};
    // Without a device context the extent stays 0 and the button is only the margin wide.
    if (HDC context = ::GetDC(button_)) {
        HGDIOBJ previous = ::SelectObject(context, font);
        ::GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &extent);
        ::SelectObject(context, previous);
        ::ReleaseDC(button_, context);
    }
    // A caption 70 pixels wide at 96 DPI gives 70 + 16 = 86 pixels.
    width_ = static_cast<int>(extent.cx) + scale(TextMargin);
    // A visible button moves at once to show its new width; a hidden one waits for Show.
    if (::IsWindowVisible(button_)) Place();
}

ShowFolderButton::~ShowFolderButton() {
    StopWatchingMessages(statusBar_, this);
}

void ShowFolderButton::Show(bool shown) {
    // Placed first, so the button never appears at its zero-size spot from creation.
    if (shown) Place();
    ::ShowWindow(button_, shown ? SW_SHOWNA : SW_HIDE);
}

void ShowFolderButton::Place() {
    // In a bar 600 pixels wide at 96 DPI, with a scroll bar width of 17, right is 583 and an
    // 86-pixel button spans 497 to 583, 2 pixels below the top and 1 above the bottom.
    RECT bar{};
    ::GetClientRect(statusBar_, &bar);
    // The size grip's corner stays free.
    const int right = static_cast<int>(bar.right) - scale_.Metric(SM_CXVSCROLL);
    ::MoveWindow(button_, right - width_, scale_(2), width_, static_cast<int>(bar.bottom) - scale_(3), TRUE);
}

}  // namespace zuv::app
