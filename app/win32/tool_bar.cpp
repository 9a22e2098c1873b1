#include "app/win32/tool_bar.h"

#include <stdexcept>

#include "app/win32/image_list.h"

HWND MakeToolBar(HWND parent, int id, HFONT font, const ImageList& enabled, const ImageList& disabled) {
    // The static edge is the thin sunken line around the bar; the window places and sizes the bar
    // itself, and no tool tips are offered.
    HWND bar = ::CreateWindowExW(WS_EX_STATICEDGE, TOOLBARCLASSNAMEW, L"",
                                 WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | CCS_NORESIZE |
                                     CCS_NOPARENTALIGN | CCS_NODIVIDER,
                                 0, 0, 0, ToolBarHeight, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (!bar) throw std::runtime_error("Cannot create the tool bar");
    ::SendMessageW(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 16));
    ::SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(enabled.Handle()));
    ::SendMessageW(bar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabled.Handle()));

    TBBUTTON buttons[3]{};
    buttons[0].iBitmap = 0;
    buttons[0].idCommand = btnAdd;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[0].fsStyle = BTNS_BUTTON;
    buttons[0].iString = reinterpret_cast<INT_PTR>(L"Open ZUV");
    // A separator's image index is its width.
    buttons[1].iBitmap = SeparatorWidth;
    buttons[1].idCommand = btnPack;
    buttons[1].fsStyle = BTNS_SEP;
    buttons[2].iBitmap = 2;
    buttons[2].idCommand = ToolButton3;
    buttons[2].fsState = 0;
    buttons[2].fsStyle = BTNS_BUTTON;
    buttons[2].iString = reinterpret_cast<INT_PTR>(L"Unpack!");
    if (!::SendMessageW(bar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons)))
        throw std::runtime_error("Cannot add the tool bar's buttons");
    // Every button has the designed size, whatever its caption's width.
    ::SendMessageW(bar, TB_SETBUTTONWIDTH, 0, MAKELPARAM(ButtonWidth, ButtonWidth));
    ::SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(ButtonWidth, ButtonHeight));
    ::SendMessageW(bar, TB_AUTOSIZE, 0, 0);
    return bar;
}
