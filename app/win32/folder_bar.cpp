/*
 * Makes the Folders toggle in the tool bar and the Up button, path edit and scope check box in the
 * main window, and keeps them in step with the FolderBar handed to Show. Rescale sets each
 * control's font and measures the captions into a shared height and per-control widths, which
 * Place needs; the constructor runs it before anything else can place the controls. Show records
 * whether the path bar is shown, and Place reads that to decide whether the row takes any height.
 * CommandFrom, ToggleDown, Scope and PathText turn clicks and control states back into what the
 * caller hands on.
 */
#include "app/win32/folder_bar.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "app/win32/text_conversion.h"

namespace zuv::app {

namespace {

// Scaled through scale_ in Place: twice this before the toggle, and once around each control of
// the path bar.
constexpr int Gap = 4;  // at 96 pixels per inch

// Controls start with no size or place, which Place gives them; only the toggle passes WS_VISIBLE,
// so the path bar's controls stay hidden until Show.
HWND MakeControl(const wchar_t* kind, const std::string& text, DWORD style, DWORD extended, HWND parent, HFONT font) {
    HWND control = ::CreateWindowExW(extended, kind, Utf8ToWide(text).c_str(), WS_CHILD | style, 0, 0, 0, 0, parent,
                                     nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!control) throw std::runtime_error("Cannot create the folder bar");
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// The width of `text` in the control's font, and its height.
SIZE TextExtent(HWND control, const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    SIZE extent{};
    HDC context = ::GetDC(control);
    if (!context) throw std::runtime_error("Cannot measure the folder bar");
    // The font is read back from the control, so a measure is only right once WM_SETFONT has been
    // sent.
    HGDIOBJ previous = ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    ::GetTextExtentPoint32W(context, wide.c_str(), static_cast<int>(wide.size()), &extent);
    ::SelectObject(context, previous);
    ::ReleaseDC(control, context);
    return extent;
}

}  // namespace

FolderBarWindow::FolderBarWindow(HWND window, HWND toolBar, HFONT font, const DpiScale& scale)
    : toggle_(MakeControl(WC_BUTTONW, FoldersCaption, WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0, toolBar, font)),
      up_(MakeControl(WC_BUTTONW, FolderUpCaption, BS_PUSHBUTTON, 0, window, font)),
      path_(MakeControl(WC_EDITW, "/", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, window, font)),
      scope_(MakeControl(WC_BUTTONW, FolderScopeCaption, BS_AUTOCHECKBOX, 0, window, font)) {
    Rescale(font, scale);
}

void FolderBarWindow::Rescale(HFONT font, const DpiScale& scale) {
    scale_ = scale;
    // The fonts are set before any measuring, since TextExtent reads each control's font back.
    for (HWND control : {toggle_, up_, path_, scope_})
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const SIZE text = TextExtent(toggle_, FoldersCaption);
    // One height for all four controls: with a text height of 13 and an edge of 2, 13 + 8 + 4 = 25
    // pixels.
    height_ = text.cy + 4 * scale.Metric(SM_CYEDGE) + scale(4);
    toggleWidth_ = text.cx + scale(16);
    upWidth_ = TextExtent(up_, FolderUpCaption).cx + scale(16);
    // The check box's width also holds its check mark beside the caption.
    scopeWidth_ = TextExtent(scope_, FolderScopeCaption).cx + scale.Metric(SM_CXMENUCHECK) + scale(8);
}

void FolderBarWindow::Show(const FolderBar& bar) {
    shown_ = bar.shown;
    ::SendMessageW(toggle_, BM_SETCHECK, bar.shown ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SetWindowTextW(path_, Utf8ToWide(bar.path).c_str());
    ::EnableWindow(up_, bar.upEnabled ? TRUE : FALSE);
    ::SendMessageW(scope_, BM_SETCHECK, bar.scope == FilterScope::FolderAndBelow ? BST_CHECKED : BST_UNCHECKED, 0);
    // The toggle is not in this list, so it stays shown while the path bar hides; SW_SHOWNA shows
    // without activating.
    for (HWND control : {up_, path_, scope_}) ::ShowWindow(control, bar.shown ? SW_SHOWNA : SW_HIDE);
}

bool FolderBarWindow::ToggleDown() const {
    return ::SendMessageW(toggle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

FilterScope FolderBarWindow::Scope() const {
    return ::SendMessageW(scope_, BM_GETCHECK, 0, 0) == BST_CHECKED ? FilterScope::FolderAndBelow
                                                                    : FilterScope::WholePackage;
}

std::string FolderBarWindow::PathText() const {
    const int length = ::GetWindowTextLengthW(path_);
    // One more character for the terminating NUL; a negative count from GetWindowTextW leaves an
    // empty string.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(path_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return WideToUtf8(text);
}

FolderBarWindow::Gesture FolderBarWindow::CommandFrom(HWND control, WORD notification) const {
    // Only clicks are gestures, and the path edit sends none, so its notifications give None.
    if (notification != BN_CLICKED) return Gesture::None;
    if (control == toggle_) return Gesture::Toggle;
    if (control == up_) return Gesture::Up;
    if (control == scope_) return Gesture::Scope;
    return Gesture::None;
}

int FolderBarWindow::Place(int afterFilter, int top, int width) {
    RECT bar{};
    ::GetClientRect(::GetParent(toggle_), &bar);
    const int gap = scale_(Gap);
    // The toggle is centred in its parent bar, never above its top edge.
    const int toggleTop = std::max(0, (static_cast<int>(bar.bottom) - height_) / 2);
    ::MoveWindow(toggle_, afterFilter + gap * 2, toggleTop, toggleWidth_, height_, TRUE);
    // The toggle is placed even while the path bar is hidden; the 0 lets the grid start right
    // below the tool bar.
    if (!shown_) return 0;
    const int rowHeight = height_ + 2 * gap;
    const int pathLeft = gap + upWidth_ + gap;
    // The scope box keeps to the right edge but never comes closer than 40 scaled pixels to the
    // path: with gap 4, Up 50 wide, pathLeft is 58; at width 600 and scope 100, scopeLeft is 496
    // and the path 434 wide.
    const int scopeLeft = std::max(pathLeft + scale_(40), width - gap - scopeWidth_);
    ::MoveWindow(up_, gap, top + gap, upWidth_, height_, TRUE);
    ::MoveWindow(path_, pathLeft, top + gap, scopeLeft - gap - pathLeft, height_, TRUE);
    ::MoveWindow(scope_, scopeLeft, top + gap, scopeWidth_, height_, TRUE);
    return rowHeight;
}

}  // namespace zuv::app
