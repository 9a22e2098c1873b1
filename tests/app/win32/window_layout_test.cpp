// The Win32 window's layout: columns that show every value and give the name the rest, the caption,
// the keys of the window's key map, and a status text cut in its middle beside the run's parts.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "app/win32/text_cut.h"
#include "tests/app/win32/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;
using win32_test::DialogAnswers;
using win32_test::Scaled;
using win32_test::Window;
using zuv::testing::EmptyFile;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

// The name is far wider than the status bar's room and has a distinct start and a distinct end, so
// the cut test can check that both survive around the ellipsis.
const std::string LongName = "include\\linux\\" + std::string(150, 'n') + "-end.h";

fs::path WideValues(const fs::path& folder) {
    FixturePackage package;
    // The 1200 empty entries give row numbers of four digits. Entry 3 then claims a ten-digit
    // size, and entry 5 becomes the long name with 2000 bytes of data, so each column meets its
    // widest value in one package.
    for (int i = 0; i < 1200; ++i) package.Add(EmptyFile("f" + std::to_string(i)));
    package.entries[3].size = 1468006400;
    package.entries[5] = StoredFile(LongName, std::string(2000, 'x'));
    return package.WriteTo(folder / "wide.zuv");
}

void OpenPackage(const Window& window, const fs::path& package) {
    window.Drop({package});
    window.Pump();
}

int ClientWidth(HWND control) {
    RECT client{};
    ::GetClientRect(control, &client);
    return client.right - client.left;
}

int TextWidth(const Window& window, const std::wstring& text) {
    return static_cast<int>(::SendMessageW(window.Grid(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// A key with Alt held, as the system sends it.
void AltKey(HWND control, WPARAM key) {
    // The whole keyboard state is saved and then restored after the two messages, so the Alt held
    // here does not leak into the test's later key presses.
    BYTE saved[256] = {};
    ::GetKeyboardState(saved);
    BYTE held[256] = {};
    std::copy(std::begin(saved), std::end(saved), std::begin(held));
    // 0x80 is the bit that marks a key as down. Control is cleared so that the key reads as Alt
    // alone and not as a Ctrl shortcut.
    held[VK_MENU] = 0x80;
    held[VK_CONTROL] = 0;
    ::SetKeyboardState(held);
    ::SendMessageW(control, WM_SYSKEYDOWN, key, static_cast<LPARAM>(0x20000001u));
    ::SendMessageW(control, WM_SYSKEYUP, key, static_cast<LPARAM>(0xE0000001u));
    ::SetKeyboardState(saved);
}

}  // namespace

TEST(WindowLayout, NumberColumnsFitTheirValuesAndTheNameTakesTheRest) {
    TestDir dir;
    Window window;
    OpenPackage(window, WideValues(dir.path()));
    ASSERT_EQ(window.Rows(), 1200);
    // The number column must fit its widest label, "1200.", plus the grid's cell margins scaled to
    // the current DPI.
    EXPECT_GE(window.ColumnWidth(0), TextWidth(window, L"1200.") + Scaled(StringGrid::CellMargins));
    EXPECT_GE(window.ColumnWidth(5), TextWidth(window, L"1468006400") + Scaled(StringGrid::CellMargins));
    const auto sum = [&window] {
        int total = 0;
        for (int column = 0; column < 6; ++column) total += window.ColumnWidth(column);
        return total;
    };
    // The name column takes whatever is left, so the six widths add up exactly to the grid's
    // client width, both before and after a resize.
    EXPECT_EQ(sum(), ClientWidth(window.Grid()));
    const int name = window.ColumnWidth(1);
    ::SetWindowPos(window.Handle(), nullptr, 0, 0, Scaled(1000), Scaled(500), SWP_NOMOVE | SWP_NOZORDER);
    window.Pump();
    EXPECT_EQ(sum(), ClientWidth(window.Grid()));
    // Growing the window to 1000 by 500 scaled units must give the name column more than 400
    // scaled pixels over its earlier width.
    EXPECT_GT(window.ColumnWidth(1), name + Scaled(400));
}

TEST(WindowLayout, TheCaptionNamesTheListedPackage) {
    TestDir dir;
    Window window;
    wchar_t caption[128] = {};
    OpenPackage(window, WideValues(dir.path()));
    ::GetWindowTextW(window.Handle(), caption, 128);
    EXPECT_EQ(std::wstring(caption), L"wide.zuv - ZUV Unpacker");
}

TEST(WindowLayout, KeysOpenAndUnpackAndEnterOpensTheCurrentFile) {
    TestDir dir;
    Window window;
    {
        DialogAnswers answers;
        // The two cancels answer the two open dialogs that the two key presses below should bring
        // up, one from the grid and one from the filter box. The count shows that both controls
        // pass the key on.
        answers.Cancel().Cancel();
        window.Key(window.Grid(), 'O', true);
        AltKey(window.FilterEdit(), 'O');
        window.Pump();
        EXPECT_EQ(answers.FileDialogsSeen(), 2);
    }
    OpenPackage(window, WideValues(dir.path()));
    {
        DialogAnswers answers;
        // With a package open, each of the three key presses below should open one file dialog,
        // and each is answered by a cancel.
        answers.Cancel().Cancel().Cancel();
        window.Key(window.Grid(), 'U', true);
        AltKey(window.Grid(), 'U');
        window.Key(window.Grid(), VK_F5);
        window.Pump();
        EXPECT_EQ(answers.FileDialogsSeen(), 3);
    }
}

TEST(WindowLayout, TheStatusTextIsCutInItsMiddleToItsPart) {
    Window window;
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(window->statusBar, WM_GETFONT, 0, 0));
    const std::string text = "Extracting File: " + LongName;
    const int room = window->Run->TextRoom();
    // TextRoom is the status width left beside the run's other parts. It must exceed 100 pixels
    // for a middle cut to keep both ends.
    ASSERT_GT(room, 100);
    const std::wstring shown = CutToWidth(window->statusBar, font, text, room);
    EXPECT_NE(shown.find(L'\u2026'), std::wstring::npos);
    EXPECT_EQ(shown.rfind(L"Extracting File: include\\", 0), 0u);
    EXPECT_EQ(shown.substr(shown.size() - 6), L"-end.h");
    // The width is measured with the status bar's own font selected into its device context, and
    // the previous font is put back before release, so the measure matches what the bar draws.
    HDC context = ::GetDC(window->statusBar);
    HGDIOBJ previous = ::SelectObject(context, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(context, shown.c_str(), static_cast<int>(shown.size()), &extent);
    ::SelectObject(context, previous);
    ::ReleaseDC(window->statusBar, context);
    EXPECT_LE(extent.cx, room);
    // A text that fits stays whole.
    EXPECT_EQ(CutToWidth(window->statusBar, font, "Ready", room), L"Ready");
}
