#include "app/win32/show_folder_button.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "app/core/report_texts.h"
#include "app/win32/text_conversion.h"

namespace zuv::app {

namespace {
constexpr UINT_PTR ForwardClickId = 0x5346;  // the subclass's id on the status bar
constexpr int TextMargin = 16;               // around the caption, which sets the button's width; at 96 DPI
}  // namespace

ShowFolderButton::ShowFolderButton(HWND statusBar, HWND window, int id, HFONT font, const DpiScale& scale)
    : statusBar_(statusBar), window_(window) {
    const std::wstring caption = Utf8ToWide(ShowFolderCaption);
    button_ = ::CreateWindowExW(0, WC_BUTTONW, caption.c_str(), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                                statusBar, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!button_) throw std::runtime_error("Cannot create the status bar's controls");
    Rescale(font, scale);
    // The status bar keeps its children's commands to itself; the window is told of the click.
    if (!::SetWindowSubclass(statusBar_, &ShowFolderButton::ForwardClick, ForwardClickId, reinterpret_cast<DWORD_PTR>(this)))
        throw std::runtime_error("Cannot watch the status bar's buttons");
}

void ShowFolderButton::Rescale(HFONT font, const DpiScale& scale) {
    scale_ = scale;
    ::SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const std::wstring caption = Utf8ToWide(ShowFolderCaption);
    SIZE extent{};
    if (HDC context = ::GetDC(button_)) {
        HGDIOBJ previous = ::SelectObject(context, font);
        ::GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &extent);
        ::SelectObject(context, previous);
        ::ReleaseDC(button_, context);
    }
    width_ = static_cast<int>(extent.cx) + scale(TextMargin);
    if (::IsWindowVisible(button_)) Place();
}

ShowFolderButton::~ShowFolderButton() {
    if (::IsWindow(statusBar_)) ::RemoveWindowSubclass(statusBar_, &ShowFolderButton::ForwardClick, ForwardClickId);
}

LRESULT CALLBACK ShowFolderButton::ForwardClick(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR self) {
    auto* button = reinterpret_cast<ShowFolderButton*>(self);
    if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == button->button_)
        return ::SendMessageW(button->window_, WM_COMMAND, wParam, lParam);
    if (message == WM_SIZE) {
        const LRESULT result = ::DefSubclassProc(bar, message, wParam, lParam);
        if (::IsWindowVisible(button->button_)) button->Place();
        return result;
    }
    return ::DefSubclassProc(bar, message, wParam, lParam);
}

void ShowFolderButton::Show(bool shown) {
    if (shown) Place();
    ::ShowWindow(button_, shown ? SW_SHOWNA : SW_HIDE);
}

void ShowFolderButton::Place() {
    RECT bar{};
    ::GetClientRect(statusBar_, &bar);
    // The size grip's corner stays free.
    const int right = static_cast<int>(bar.right) - scale_.Metric(SM_CXVSCROLL);
    ::MoveWindow(button_, right - width_, scale_(2), width_, static_cast<int>(bar.bottom) - scale_(3), TRUE);
}

}  // namespace zuv::app
