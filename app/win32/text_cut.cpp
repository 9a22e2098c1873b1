/*
 * Fits a UTF-8 text to a pixel width by measuring it in the given font on the window's device
 * context. When the whole text is too wide, it binary-searches the character count passed to
 * CutInMiddle for the largest whose cut form fits.
 */
#include "app/win32/text_cut.h"

#include "app/core/middle_cut.h"
#include "app/win32/text_conversion.h"

namespace zuv::app {

std::wstring CutToWidth(HWND window, HFONT font, const std::string& text, int width) {
    std::wstring whole = Utf8ToWide(text);
    HDC context = ::GetDC(window);
    // With no device context nothing can be measured, so the whole text is returned.
    if (!context) return whole;
    HGDIOBJ previous = ::SelectObject(context, font);
    const auto widthOf = [context](const std::wstring& shown) {
        SIZE extent{};
        ::GetTextExtentPoint32W(context, shown.c_str(), static_cast<int>(shown.size()), &extent);
        return static_cast<int>(extent.cx);
    };
    std::wstring shown = whole;
    if (widthOf(whole) > width) {
        // The most characters whose cut form fits: the width grows with the characters kept.
        std::size_t fits = 1;
        std::size_t tooMany = whole.size();
        while (tooMany - fits > 1) {
            const std::size_t middle = (fits + tooMany) / 2;
            if (widthOf(Utf8ToWide(CutInMiddle(text, middle))) <= width) {
                fits = middle;
            } else {
                tooMany = middle;
            }
        }
        shown = Utf8ToWide(CutInMiddle(text, fits));
    }
    ::SelectObject(context, previous);
    ::ReleaseDC(window, context);
    return shown;
}

}  // namespace zuv::app
