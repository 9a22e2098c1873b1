#include "app/win32/tool_bar.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/core/window_design.h"
#include "app/win32/image_list.h"
#include "app/win32/text_conversion.h"

namespace zuv::app {

namespace {

// Room a button keeps between its edges and its caption: the control's padding, split on both sides,
// and the pressed button's sunken edge, which shifts the caption by a pixel.
int CaptionMargin(HWND bar, const DpiScale& scale) {
    const auto padding = static_cast<DWORD>(::SendMessageW(bar, TB_GETPADDING, 0, 0));
    return LOWORD(padding) + 4 * scale.Metric(SM_CXEDGE) + scale(2);
}

}  // namespace

int ButtonWidthFor(HWND bar, const wchar_t* caption, const DpiScale& scale) {
    HDC context = ::GetDC(bar);
    if (!context) throw std::runtime_error("Cannot measure the tool bar's captions");
    HGDIOBJ previous = ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(bar, WM_GETFONT, 0, 0)));
    SIZE extent{};
    const std::wstring_view text(caption);
    ::GetTextExtentPoint32W(context, text.data(), static_cast<int>(text.size()), &extent);
    ::SelectObject(context, previous);
    ::ReleaseDC(bar, context);
    return std::max(scale(ButtonWidth), static_cast<int>(extent.cx) + CaptionMargin(bar, scale));
}

int ButtonsRight(HWND bar) {
    const auto count = ::SendMessageW(bar, TB_BUTTONCOUNT, 0, 0);
    RECT place{};
    if (count <= 0 || !::SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&place)))
        return 0;
    return place.right;
}

HWND MakeToolBar(HWND parent, int id, HFONT font, const DpiScale& scale, const ImageList& enabled,
                 const ImageList& disabled) {
    // The static edge is the thin sunken line around the bar; the window places and sizes the bar
    // itself, and no tool tips are offered.
    HWND bar = ::CreateWindowExW(WS_EX_STATICEDGE, TOOLBARCLASSNAMEW, L"",
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT |
                                     CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                                 0, 0, 0, scale(ToolBarHeight), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (!bar) throw std::runtime_error("Cannot create the tool bar");
    ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);

    const std::wstring openText = Utf8ToWide(design::OpenCaption);
    const std::wstring unpackText = Utf8ToWide(design::UnpackCaption);
    TBBUTTON buttons[3]{};
    buttons[0].iBitmap = 0;
    buttons[0].idCommand = OpenButtonId;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[0].fsStyle = BTNS_BUTTON;
    buttons[0].iString = reinterpret_cast<INT_PTR>(openText.c_str());
    // A separator's image index is its width.
    buttons[1].iBitmap = scale(SeparatorWidth);
    buttons[1].idCommand = SeparatorId;
    buttons[1].fsStyle = BTNS_SEP;
    buttons[2].iBitmap = 2;
    buttons[2].idCommand = UnpackButtonId;
    buttons[2].fsState = 0;
    buttons[2].fsStyle = BTNS_BUTTON;
    buttons[2].iString = reinterpret_cast<INT_PTR>(unpackText.c_str());
    if (!::SendMessageW(bar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons)))
        throw std::runtime_error("Cannot add the tool bar's buttons");
    SizeToolBar(bar, font, scale, enabled, disabled);
    return bar;
}

void SizeToolBar(HWND bar, HFONT font, const DpiScale& scale, const ImageList& enabled, const ImageList& disabled) {
    ::SendMessageW(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The control's own padding around a button's picture and caption, 7 by 6 pixels at 96 DPI, grows
    // with them.
    ::SendMessageW(bar, TB_SETPADDING, 0, MAKELPARAM(scale(7), scale(6)));
    const int picture = scale(PictureSize);
    ::SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(picture, picture));
    ::SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(enabled.Handle()));
    ::SendMessageW(bar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabled.Handle()));
    TBBUTTONINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.dwMask = TBIF_SIZE;
    separator.cx = static_cast<WORD>(scale(SeparatorWidth));
    ::SendMessageW(bar, TB_SETBUTTONINFOW, SeparatorId, reinterpret_cast<LPARAM>(&separator));

    const std::wstring openText = Utf8ToWide(design::OpenCaption);
    const std::wstring unpackText = Utf8ToWide(design::UnpackCaption);
    // Every button has the designed size, or more where its caption needs it in the bar's font: the
    // font the system substitutes for the design's may be wider than the design's own.
    const int widest = std::max(ButtonWidthFor(bar, openText.c_str(), scale), ButtonWidthFor(bar, unpackText.c_str(), scale));
    ::SendMessageW(bar, TB_SETBUTTONWIDTH, 0, MAKELPARAM(scale(ButtonWidth), widest));
    ::SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(scale(ButtonWidth), scale(ButtonHeight)));
    for (const auto& [command, caption] : {std::pair{OpenButtonId, &openText}, std::pair{UnpackButtonId, &unpackText}}) {
        TBBUTTONINFOW size{};
        size.cbSize = sizeof size;
        size.dwMask = TBIF_SIZE;
        size.cx = static_cast<WORD>(ButtonWidthFor(bar, caption->c_str(), scale));
        ::SendMessageW(bar, TB_SETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&size));
    }
    ::SendMessageW(bar, TB_AUTOSIZE, 0, 0);
}

}  // namespace zuv::app
