// The window as it opens: its place and size, the controls of its design and what they show, the
// layout when it is resized, and a click on the disabled "Unpack!".
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>

#include "app/win32/tool_bar.h"
#include "tests/app/win32/window_driver.h"

using namespace zuv::app;

using win32_test::DialogAnswers;
using win32_test::ExpectedDpi;
using win32_test::Scaled;
using win32_test::Window;

namespace {

// Maps the child's screen rectangle into the parent's client coordinates; the count of 2 converts
// both corners of the RECT.
RECT ChildPlace(HWND parent, HWND child) {
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Reads the LOGFONT of the font the control reports through WM_GETFONT.
LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

}  // namespace

TEST(WindowDesign, OpensWithTheDesignedControlsAndTexts) {
    Window window;
    wchar_t caption[64] = {};
    ::GetWindowTextW(window.Handle(), caption, 64);
    EXPECT_STREQ(caption, L"ZUV Unpacker");
    RECT outer{};
    ::GetWindowRect(window.Handle(), &outer);
    // The design's place and size at the screen's DPI; a place that would leave the window past the
    // work area's far edges moves it in, as far as the near edges allow.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The design's left of 348 is pulled in so the 500-wide window ends at the work area's right
    // edge, but never past its left edge. On an 800-wide work area at 96 DPI, min(348, 300) gives
    // 300.
    EXPECT_EQ(outer.left, std::max(work.left, std::min<LONG>(Scaled(348), work.right - Scaled(500))));
    EXPECT_EQ(outer.top, std::max(work.top, std::min<LONG>(Scaled(192), work.bottom - Scaled(500))));
    // At 96 DPI the unmoved place is expected, so the work area must leave room for it.
    if (ExpectedDpi() == 96) {
        EXPECT_EQ(outer.left, 348);
        EXPECT_EQ(outer.top, 192);
    }
    EXPECT_EQ(outer.right - outer.left, Scaled(500));
    EXPECT_EQ(outer.bottom - outer.top, Scaled(500));
    const LONG_PTR style = ::GetWindowLongPtrW(window.Handle(), GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    // Both the large and the small class icons are set.
    EXPECT_NE(::GetClassLongPtrW(window.Handle(), GCLP_HICON), 0);
    EXPECT_NE(::GetClassLongPtrW(window.Handle(), GCLP_HICONSM), 0);

    // The first column numbers the rows and has no heading.
    const std::vector<std::wstring> headers = {L"", L"Filename", L"Version", L"Offset", L"Compressed", L"Size"};
    for (int column = 0; column < 6; ++column) {
        const std::wstring& header = headers[static_cast<std::size_t>(column)];
        EXPECT_EQ(window.Header(column), header) << column;
        if (column == 0) continue;
        // As wide as the header's text needs: the text and the header's margins of three edges on
        // each side; the name at least the design's 64, with the room the numbers leave.
        const auto text = static_cast<int>(
            ::SendMessageW(window.Grid(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(header.c_str())));
        if (column == 1) {
            EXPECT_GE(window.ColumnWidth(column), Scaled(64));
        }
        // With a heading text 40 pixels wide and an edge of 2, the column must be at least 40 + 12
        // = 52.
        EXPECT_GE(window.ColumnWidth(column), text + 6 * ::GetSystemMetrics(SM_CXEDGE)) << column;
    }
    ASSERT_EQ(window.Rows(), 1);
    // An empty window still shows one numbered row with blank cells.
    EXPECT_EQ(window.Row(0), (std::vector<std::wstring>{L"1.", L"", L"", L"", L"", L""}));
    RECT row{};
    // LVM_GETITEMRECT takes the part to measure in the rectangle's left field.
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(::SendMessageW(window.Grid(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    EXPECT_EQ(row.bottom - row.top, Scaled(20));
    const DWORD gridStyle = static_cast<DWORD>(::GetWindowLongPtrW(window.Grid(), GWL_STYLE));
    // Several rows can be selected (Ctrl, Shift, Ctrl+A).
    EXPECT_FALSE(gridStyle & LVS_SINGLESEL);
    // A click on a heading sorts the rows.
    EXPECT_FALSE(gridStyle & LVS_NOSORTHEADER);
    EXPECT_TRUE(::SendMessageW(window.Grid(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_GRIDLINES);

    EXPECT_TRUE(window.Enabled(OpenButtonId));
    EXPECT_FALSE(window.Enabled(UnpackButtonId));
    EXPECT_EQ(window.Status(), L"Ready");
    // Simple mode shows a single text across the bar.
    EXPECT_TRUE(::SendMessageW(window->statusBar, SB_ISSIMPLE, 0, 0));
    EXPECT_TRUE(::GetWindowLongPtrW(window->statusBar, GWL_STYLE) & SBARS_SIZEGRIP);
    EXPECT_EQ(::GetFocus(), window.Grid());

    // Both controls use the design font. Its negative height is the character height in pixels,
    // -11 at 96 DPI.
    for (HWND designFont : {window.Grid(), window->toolBar}) {
        const LOGFONTW font = FontOf(designFont);
        EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");
        EXPECT_EQ(font.lfHeight, -Scaled(11));
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    // The status bar keeps the system's status font instead of the design font.
    EXPECT_STREQ(FontOf(window->statusBar).lfFaceName, metrics.lfStatusFont.lfFaceName);
}

TEST(WindowDesign, ToolBarHoldsTheDesignedButtonsAndImages) {
    Window window;
    HWND bar = window->toolBar;
    // The third button is the separator between Open and Unpack.
    ASSERT_EQ(::SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 3);
    struct Expected {
        int id;
        int width;
        const wchar_t* caption;
        int image;
    };
    // A button is 57 pixels wide (at 96 DPI), or wider where its caption needs it in the bar's font: the
    // caption and the bar's padding.
    const auto captionWidth = [bar](const wchar_t* caption) {
        HDC context = ::GetDC(bar);
        HGDIOBJ previous = ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(bar, WM_GETFONT, 0, 0)));
        SIZE extent{};
        ::GetTextExtentPoint32W(context, caption, static_cast<int>(wcslen(caption)), &extent);
        ::SelectObject(context, previous);
        ::ReleaseDC(bar, context);
        // The caption width plus the bar's horizontal padding, the low word of TB_GETPADDING, but
        // at least the scaled 57.
        return std::max(Scaled(57), static_cast<int>(extent.cx) + LOWORD(::SendMessageW(bar, TB_GETPADDING, 0, 0)));
    };
    const Expected buttons[] = {{OpenButtonId, captionWidth(L"Open ZUV"), L"Open ZUV", 0},
                                {SeparatorId, Scaled(8), L"", -1},
                                {UnpackButtonId, captionWidth(L"Unpack!"), L"Unpack!", 2}};
    int left = 0;
    for (int index = 0; index < 3; ++index) {
        const Expected& expected = buttons[index];
        TBBUTTON button{};
        ASSERT_TRUE(::SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)));
        EXPECT_EQ(button.idCommand, expected.id);
        RECT place{};
        ::SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&place));
        // Buttons sit side by side from the bar's left edge: each starts where the one before
        // ended.
        EXPECT_EQ(place.left, left) << index;
        left = place.right;
        // The separator's width is exact, while a button may grow past its caption's need.
        if (expected.image < 0) {
            EXPECT_EQ(place.right - place.left, expected.width) << index;
        } else {
            EXPECT_GE(place.right - place.left, expected.width) << index;
        }
        if (expected.image < 0) {
            EXPECT_TRUE(button.fsStyle & BTNS_SEP);
            continue;
        }
        // Buttons are 36 pixels tall at 96 DPI.
        EXPECT_EQ(place.bottom - place.top, Scaled(36)) << index;
        EXPECT_EQ(button.iBitmap, expected.image);
        wchar_t caption[32] = {};
        ::SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(expected.id), reinterpret_cast<LPARAM>(caption));
        EXPECT_STREQ(caption, expected.caption);
    }
    const LONG_PTR style = ::GetWindowLongPtrW(bar, GWL_STYLE);
    EXPECT_TRUE(style & TBSTYLE_FLAT);
    EXPECT_TRUE(style & TBSTYLE_TRANSPARENT);
    EXPECT_FALSE(style & TBSTYLE_TOOLTIPS);
    EXPECT_TRUE(::GetWindowLongPtrW(bar, GWL_EXSTYLE) & WS_EX_STATICEDGE);

    // Both lists hold the three pictures, at the size that fits the DPI (16, 24, 32 or 48 pixels, each
    // drawn for its size); the disabled "Unpack!" is drawn from the grey one.
    const auto enabled = reinterpret_cast<HIMAGELIST>(::SendMessageW(bar, TB_GETIMAGELIST, 0, 0));
    const auto disabled = reinterpret_cast<HIMAGELIST>(::SendMessageW(bar, TB_GETDISABLEDIMAGELIST, 0, 0));
    EXPECT_EQ(enabled, window->pictures.Handle());
    EXPECT_EQ(disabled, window->disabledPictures.Handle());
    for (HIMAGELIST list : {enabled, disabled}) {
        EXPECT_EQ(::ImageList_GetImageCount(list), 3);
        int width = 0;
        int height = 0;
        ::ImageList_GetIconSize(list, &width, &height);
        EXPECT_EQ(width, Scaled(16));
        EXPECT_EQ(height, Scaled(16));
    }
}

TEST(WindowDesign, ResizingGivesTheSpaceBetweenToolBarAndStatusBarToTheGrid) {
    Window window;
    for (const SIZE outer : {SIZE{500, 500}, SIZE{720, 610}, SIZE{300, 200}}) {
        ::SetWindowPos(window.Handle(), nullptr, 0, 0, Scaled(outer.cx), Scaled(outer.cy), SWP_NOMOVE | SWP_NOZORDER);
        window.Pump();
        RECT client{};
        ::GetClientRect(window.Handle(), &client);
        const RECT bar = ChildPlace(window.Handle(), window->toolBar);
        const RECT grid = ChildPlace(window.Handle(), window.Grid());
        const RECT status = ChildPlace(window.Handle(), window->statusBar);
        EXPECT_EQ(bar.top, 0);
        // The tool bar takes 38 pixels, and the grid begins right under it.
        EXPECT_EQ(bar.bottom, Scaled(38));
        EXPECT_EQ(grid.top, Scaled(38));
        // The grid fills everything down to the status bar.
        EXPECT_EQ(grid.bottom, status.top);
        EXPECT_EQ(status.bottom, client.bottom);
        for (const RECT& control : {bar, grid, status}) {
            EXPECT_EQ(control.left, 0) << outer.cx;
            EXPECT_EQ(control.right, client.right) << outer.cx;
        }
    }
}

TEST(WindowDesign, ClickOnTheDisabledUnpackButtonDoesNothing) {
    Window window;
    DialogAnswers answers;
    // A click on the disabled button opens no dialog and leaves the idle status.
    window.Click(UnpackButtonId);
    window.Pump();
    EXPECT_TRUE(answers.Seen().empty());
    EXPECT_FALSE(window.Enabled(UnpackButtonId));
    EXPECT_EQ(window.Status(), L"Ready");
}

TEST(WindowDesign, OpenDialogShowsThePackageFilterAndACancelChangesNothing) {
    Window window;
    DialogAnswers answers;
    answers.Cancel();
    window.Click(OpenButtonId);
    const auto seen = answers.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].fileDialog);
    EXPECT_EQ(seen[0].fileName, L"");
    // The file-type box shows the package filter's description.
    EXPECT_EQ(seen[0].fileType, L"Orvane Package Files");
    EXPECT_EQ(window.Rows(), 1);
    EXPECT_FALSE(window.Enabled(UnpackButtonId));
    EXPECT_TRUE(window->Core().Listed().path.empty());
    // A cancel on the first showing leaves the remembered name empty.
    EXPECT_EQ(window->packageDialog.FileName, L"");
}
