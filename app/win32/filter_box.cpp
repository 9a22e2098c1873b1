#include "app/win32/filter_box.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "app/core/application_title.h"
#include "app/win32/accessible_name.h"
#include "app/win32/text_conversion.h"
#include "app/win32/tool_bar.h"

namespace zuv::app {

namespace {

SIZE TextExtent(HWND window, HFONT font, const wchar_t* text, int length) {
    SIZE extent{};
    HDC context = ::GetDC(window);
    if (!context) throw std::runtime_error("Cannot measure the filter's label");
    HGDIOBJ previous = ::SelectObject(context, font);
    ::GetTextExtentPoint32W(context, text, length, &extent);
    ::SelectObject(context, previous);
    ::ReleaseDC(window, context);
    return extent;
}

}  // namespace

FilterBox::FilterBox(HWND toolBar, int id, HFONT font, const DpiScale& scale) : toolBar_(toolBar) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const std::wstring labelText = Utf8ToWide(FilterName);
    const std::wstring cueText = Utf8ToWide(FilterPlaceholder);
    // The label comes right before the box among the bar's children, which is where a screen reader
    // takes an edit box's name from.
    label_ = ::CreateWindowExW(0, WC_STATICW, labelText.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, 0, 0, 0, 0,
                               toolBar, nullptr, instance, nullptr);
    edit_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                              0, 0, 0, toolBar, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!label_ || !edit_) throw std::runtime_error("Cannot create the filter box");
    // The label names the box for MSAA's own rule; the annotation says it outright.
    SetAccessibleName(edit_, labelText);
    // The cue stays while the box has the focus, until something is typed.
    ::SendMessageW(edit_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cueText.c_str()));
    Rescale(font, scale);
}

void FilterBox::Rescale(HFONT font, const DpiScale& scale) {
    scale_ = scale;
    ::SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const std::wstring labelText = Utf8ToWide(FilterName);
    const SIZE label = TextExtent(label_, font, labelText.c_str(), static_cast<int>(labelText.size()));
    labelWidth_ = label.cx;
    // A line of text and the box's edges, above and below.
    editHeight_ = label.cy + 4 * scale.Metric(SM_CYEDGE) + scale(2);
    Place();
}

void FilterBox::Place() {
    RECT bar{};
    ::GetClientRect(toolBar_, &bar);
    const int gap = scale_(Gap);
    const int labelLeft = ButtonsRight(toolBar_) + gap;
    const int editLeft = labelLeft + labelWidth_ + gap / 2;
    const int top = std::max(0, (static_cast<int>(bar.bottom) - editHeight_) / 2);
    // The box keeps its width while the bar has room for it, and never takes less than the label's.
    const int room = static_cast<int>(bar.right) - gap - editLeft;
    const int width = std::max(labelWidth_, std::min(scale_(EditWidth), room));
    ::MoveWindow(label_, labelLeft, top, labelWidth_, editHeight_, TRUE);
    ::MoveWindow(edit_, editLeft, top, width, editHeight_, TRUE);
}

std::wstring FilterBox::Text() const {
    const int length = ::GetWindowTextLengthW(edit_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(edit_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

void FilterBox::Focus() {
    ::SetFocus(edit_);
    ::SendMessageW(edit_, EM_SETSEL, 0, -1);
}

}  // namespace zuv::app
