// The Win32 window at the screen's DPI: number columns as tight as their values in a tree like
// /usr/include, the pictures and icons drawn for the DPI, a DPI change that rescales every part, and the
// design's tests run again in a program started on a screen of 192 DPI.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/win32/tool_bar.h"
#include "tests/app/win32/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/common/scope_guard_internal.h"

using namespace zuv::app;
using win32_test::ExpectedDpi;
using win32_test::Scaled;
using win32_test::Window;
using zuv::testing::EmptyFile;
using zuv::testing::FixturePackage;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

// A package of /usr/include's shape: 9,730 headers, with its widest values (an offset of eight digits,
// a size of six, a compressed size of five) and versions of one digit.
fs::path IncludeLike(const fs::path& folder) {
    FixturePackage package;
    for (int i = 0; i < 9730; ++i) package.Add(EmptyFile("linux/netfilter_ipv4/ipt_" + std::to_string(i) + ".h"));
    package.entries[17].size = 265123;
    package.entries[17].compressedSize = 64021;
    package.entries[9000].offset = 23456789;
    return package.WriteTo(folder / "include.zuv");
}

int TextWidth(const Window& window, const std::wstring& text) {
    return static_cast<int>(::SendMessageW(window.Grid(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int ClientWidth(HWND control) {
    RECT client{};
    ::GetClientRect(control, &client);
    return client.right - client.left;
}

RECT PlaceIn(HWND parent, HWND child) {
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// The sizes of the window's parts that its DPI decides.
struct Sizes {
    SIZE outer{};
    int toolBarHeight = 0;
    SIZE openButton{};
    int separatorWidth = 0;
    SIZE filterBox{};
    SIZE foldersToggle{};
    int rowHeight = 0;
    int numberingWidth = 0;
    int designFont = 0;
    int statusFont = 0;
    int pictures = 0;
    int stopWidth = 0;
    int showFolderWidth = 0;
};

SIZE SizeOf(const RECT& place) { return SIZE{place.right - place.left, place.bottom - place.top}; }

Sizes Measure(const Window& window) {
    Sizes sizes;
    RECT outer{};
    ::GetWindowRect(window.Handle(), &outer);
    sizes.outer = SizeOf(outer);
    sizes.toolBarHeight = SizeOf(PlaceIn(window.Handle(), window->toolBar)).cy;
    RECT place{};
    ::SendMessageW(window->toolBar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&place));
    sizes.openButton = SizeOf(place);
    ::SendMessageW(window->toolBar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&place));
    sizes.separatorWidth = SizeOf(place).cx;
    sizes.filterBox = SizeOf(PlaceIn(window->toolBar, window.FilterEdit()));
    sizes.foldersToggle = SizeOf(PlaceIn(window->toolBar, window->Folders->Toggle()));
    place = RECT{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageW(window.Grid(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&place));
    sizes.rowHeight = SizeOf(place).cy;
    sizes.numberingWidth = window.ColumnWidth(0);
    const auto fontHeight = [](HWND control) {
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
        return static_cast<int>(font.lfHeight);
    };
    sizes.designFont = fontHeight(window.Grid());
    sizes.statusFont = fontHeight(window->statusBar);
    int height = 0;
    ::ImageList_GetIconSize(window->pictures.Handle(), &sizes.pictures, &height);
    // The run's parts and the folder's button, shown for the measure and hidden again.
    window->Run->Show(true);
    window->ShowFolderOffer->Show(true);
    sizes.stopWidth = SizeOf(PlaceIn(window->statusBar, window->Run->Stop())).cx;
    sizes.showFolderWidth = SizeOf(PlaceIn(window->statusBar, window->ShowFolderOffer->Handle())).cx;
    window->ShowFolderOffer->Show(false);
    window->Run->Show(false);
    return sizes;
}

// `doubled` is twice `single` within two pixels. A size that holds a text (`text`) may be less: a font
// twice as high is not quite twice as wide, and the controls' own edges stay as they are (SM_CXEDGE).
void ExpectTwice(int single, int doubled, const char* what, bool text = false) {
    if (text) {
        EXPECT_GE(doubled, single * 7 / 4) << what;
        EXPECT_LE(doubled, 2 * single + 2) << what;
    } else {
        EXPECT_NEAR(doubled, 2 * single, 2) << what;
    }
}

}  // namespace

TEST(WindowDpi, NumberColumnsAreAsTightAsTheirValuesAndTheNameTakesTheRest) {
    TestDir dir;
    Window window;
    window.Drop({IncludeLike(dir.path())});
    window.Pump();
    ASSERT_EQ(window.Rows(), 9730);
    const int margins = Scaled(StringGrid::CellMargins);
    // Three edges on each side of a heading's text, each edge never thinner than the design's two
    // pixels at the DPI.
    const int headingMargins = 6 * std::max(::GetSystemMetrics(SM_CXEDGE), Scaled(2));
    // The widest value of each number column: its digits are as wide as each other in the font.
    const std::vector<std::wstring> widest = {L"9730.", L"", L"1", L"23456789", L"64021", L"265123"};
    for (const int column : {0, 2, 3, 4, 5}) {
        const std::wstring heading = window.Header(column);
        const int headingWidth = heading.empty() ? headingMargins : TextWidth(window, heading) + headingMargins;
        // No value is cut, and no column keeps more than its widest value or its heading needs: without
        // a sort, no heading keeps room for a sort mark.
        const int value = TextWidth(window, widest[static_cast<std::size_t>(column)]) + margins;
        EXPECT_EQ(window.ColumnWidth(column), std::max(value, headingWidth)) << column;
    }
    int numbers = 0;
    for (const int column : {0, 2, 3, 4, 5}) numbers += window.ColumnWidth(column);
    EXPECT_EQ(window.ColumnWidth(1), ClientWidth(window.Grid()) - numbers);

    // The sorted column alone makes room for the mark, from the name's width.
    const int name = window.ColumnWidth(1);
    const int version = window.ColumnWidth(2);
    window.ClickHeader(2);
    window.Pump();
    EXPECT_EQ(window.ColumnWidth(2), TextWidth(window, L"Version") + headingMargins + ::GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(window.ColumnWidth(1), name - (window.ColumnWidth(2) - version));
    window.ClickHeader(0);
    window.Pump();
    EXPECT_EQ(window.ColumnWidth(2), version);
    EXPECT_EQ(window.ColumnWidth(1), name);
}

TEST(WindowDpi, PicturesAndIconsAreTheOnesDrawnForTheDpi) {
    Window window;
    int width = 0;
    int height = 0;
    for (const ImageList* list : {&window->pictures, &window->disabledPictures}) {
        ::ImageList_GetIconSize(list->Handle(), &width, &height);
        EXPECT_EQ(width, Scaled(16));
        EXPECT_EQ(height, Scaled(16));
    }
    EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(::SendMessageW(window.Handle(), WM_GETICON, ICON_SMALL, 0))),
              ::GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(::SendMessageW(window.Handle(), WM_GETICON, ICON_BIG, 0))),
              ::GetSystemMetrics(SM_CXICON));
}

TEST(WindowDpi, ADpiChangeTakesTheSuggestedPlaceAndRescalesEveryPart) {
    TestDir dir;
    Window window;
    ASSERT_EQ(window->Scale().Dpi(), 96u);
    window.Drop({IncludeLike(dir.path())});
    window.Pump();
    window->SelectRow(5);
    window.Pump();
    const Sizes single = Measure(window);
    // A column the user dragged, which shows as much at twice the DPI.
    ::SendMessageW(window.Grid(), LVM_SETCOLUMNWIDTH, 3, MAKELPARAM(90, 0));

    const auto changeDpi = [&window](UINT dpi, RECT suggested) {
        ::SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        window.Pump();
        RECT outer{};
        ::GetWindowRect(window.Handle(), &outer);
        EXPECT_TRUE(::EqualRect(&outer, &suggested));
    };
    changeDpi(192, RECT{20, 10, 1020, 1010});
    EXPECT_EQ(window->Scale().Dpi(), 192u);
    const Sizes doubled = Measure(window);
    ExpectTwice(single.outer.cx, doubled.outer.cx, "window width");
    ExpectTwice(single.outer.cy, doubled.outer.cy, "window height");
    ExpectTwice(single.toolBarHeight, doubled.toolBarHeight, "tool bar");
    ExpectTwice(single.openButton.cx, doubled.openButton.cx, "button width", true);
    ExpectTwice(single.openButton.cy, doubled.openButton.cy, "button height");
    ExpectTwice(single.separatorWidth, doubled.separatorWidth, "separator");
    ExpectTwice(single.filterBox.cx, doubled.filterBox.cx, "filter width");
    ExpectTwice(single.filterBox.cy, doubled.filterBox.cy, "filter height", true);
    ExpectTwice(single.foldersToggle.cx, doubled.foldersToggle.cx, "Folders width", true);
    ExpectTwice(single.foldersToggle.cy, doubled.foldersToggle.cy, "Folders height", true);
    ExpectTwice(single.rowHeight, doubled.rowHeight, "row height");
    ExpectTwice(single.numberingWidth, doubled.numberingWidth, "numbering column", true);
    ExpectTwice(single.designFont, doubled.designFont, "window font");
    ExpectTwice(single.statusFont, doubled.statusFont, "status bar font");
    ExpectTwice(single.stopWidth, doubled.stopWidth, "Stop");
    ExpectTwice(single.showFolderWidth, doubled.showFolderWidth, "Show folder", true);
    EXPECT_EQ(doubled.pictures, 32);
    EXPECT_EQ(window.ColumnWidth(3), 180);
    // The listing and its current row stay.
    EXPECT_EQ(window.Rows(), 9730);
    EXPECT_EQ(window.SelectedRow(), 5);
    int total = 0;
    for (int column = 0; column < 6; ++column) total += window.ColumnWidth(column);
    EXPECT_EQ(total, ClientWidth(window.Grid()));

    // At 150 percent, the pictures and the small icon drawn at 24 pixels.
    changeDpi(144, RECT{20, 10, 770, 760});
    int width = 0;
    int height = 0;
    ::ImageList_GetIconSize(window->pictures.Handle(), &width, &height);
    EXPECT_EQ(width, 24);
    EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(::SendMessageW(window.Handle(), WM_GETICON, ICON_SMALL, 0))), 24);

    changeDpi(96, RECT{348, 192, 848, 692});
    const Sizes back = Measure(window);
    EXPECT_EQ(back.toolBarHeight, single.toolBarHeight);
    EXPECT_EQ(back.openButton.cx, single.openButton.cx);
    EXPECT_EQ(back.filterBox.cx, single.filterBox.cx);
    EXPECT_EQ(back.rowHeight, single.rowHeight);
    EXPECT_EQ(back.designFont, single.designFont);
    EXPECT_EQ(back.pictures, 16);
    EXPECT_EQ(back.stopWidth, single.stopWidth);
    EXPECT_EQ(window.ColumnWidth(3), 90);
}

// The design's tests, the tight columns and the pictures, in a second run of this program on a screen of
// 192 DPI (wine's LogPixels, read when a program starts): the window starts at the screen's DPI.
TEST(WindowDpi, TheDesignHoldsAtTwiceTheDesignDpi) {
    ASSERT_EQ(ExpectedDpi(), 96u);
    HKEY desktop = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                nullptr, &desktop, nullptr),
              ERROR_SUCCESS);
    DWORD saved = 0;
    DWORD savedSize = sizeof saved;
    const bool hadValue = ::RegQueryValueExW(desktop, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&saved),
                                             &savedSize) == ERROR_SUCCESS;
    const zuv::ScopeGuard restore([&] {
        if (hadValue) {
            ::RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved), sizeof saved);
        } else {
            ::RegDeleteValueW(desktop, L"LogPixels");
        }
        ::RegCloseKey(desktop);
        ::SetEnvironmentVariableW(L"ZUV_TEST_DPI", nullptr);
    });
    const DWORD dpi = 192;
    ASSERT_EQ(::RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi),
              ERROR_SUCCESS);
    ::SetEnvironmentVariableW(L"ZUV_TEST_DPI", L"192");

    wchar_t program[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(program) +
                           L"\" --gtest_filter=WindowDesign.*:WindowLayout.*:WindowDpi.NumberColumns*:WindowDpi.Pictures*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process));
    const DWORD waited = ::WaitForSingleObject(process.hProcess, 240'000);
    DWORD exitCode = 1;
    if (waited == WAIT_OBJECT_0) ::GetExitCodeProcess(process.hProcess, &exitCode);
    if (waited != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(exitCode, 0u) << "the design's tests failed at 192 DPI: see their output above";
}
