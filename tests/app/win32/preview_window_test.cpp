// The preview pane in the real Win32 window under wine: hidden at start, F3, Space on the grid and the
// context menu's "Preview" show or hide it, it takes its room right of the grid, and it follows the
// current row as the arrow keys and the filter move it.
#include <gtest/gtest.h>

#include "app/win32/text_conversion.h"
#include "tests/app/win32/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

namespace {

namespace fs = std::filesystem;
using win32_test::MenuAnswers;
using win32_test::SettlePreview;
using win32_test::Window;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;

std::wstring Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT Placed(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

TEST(PreviewWindow, KeysAndMenuShowThePaneThatFollowsTheGrid) {
    zuv::testing::TestDir dir;
    zuv::testing::FixturePackage package;
    package.Add(StoredFile("pictures/good.png", ReadFileBytes(fs::path(ZUV_TEST_IMAGES) / "good.png")))
        .Add(StoredFile("notes.txt", "first line\n"))
        .Add(StoredFile("data.bin", std::string("\x00\x01\x02", 3)));
    const fs::path path = package.WriteTo(dir / "p.zuv");

    Window window;
    window.Drop({path});
    window.Pump();
    ASSERT_EQ(window.Rows(), 3);
    PreviewPaneWindow& pane = window->previewPane;
    EXPECT_EQ(Text(pane.Handle()), L"Preview");
    EXPECT_FALSE(::IsWindowVisible(pane.Handle()));
    const RECT wholeGrid = Placed(window.Grid());

    // F3 shows the current row's file, right of a narrower grid.
    window.Key(window.Grid(), VK_F3);
    window.Pump();
    SettlePreview(pane.Core());
    ASSERT_TRUE(::IsWindowVisible(pane.Handle()));
    EXPECT_LT(Placed(window.Grid()).right, wholeGrid.right);
    EXPECT_GE(Placed(pane.Handle()).left, Placed(window.Grid()).right);
    EXPECT_TRUE(Text(pane.heading).starts_with(L"pictures/good.png: "));
    EXPECT_TRUE(::IsWindowVisible(pane.picture));
    EXPECT_EQ(Text(pane.picture), Utf8ToWide("PNG image, 256 × 128"));

    // The arrow keys move the current row, and the pane with it once the keys rest.
    window.Key(window.Grid(), VK_DOWN);
    SettlePreview(pane.Core());
    EXPECT_TRUE(Text(pane.heading).starts_with(L"notes.txt: "));
    EXPECT_EQ(Text(pane.text), L"first line\r\n");
    window.Key(window.Grid(), VK_DOWN);
    SettlePreview(pane.Core());
    EXPECT_TRUE(Text(pane.text).starts_with(L"00000000  00 01 02"));

    // A filter that hides the current row: the first row shown becomes current, and the pane follows it.
    window.TypeFilter(L"*.txt");
    window.Pump();
    SettlePreview(pane.Core());
    ASSERT_EQ(window.Rows(), 1);
    EXPECT_EQ(window.SelectedRow(), 0);
    EXPECT_TRUE(Text(pane.heading).starts_with(L"notes.txt: ")) << Text(pane.heading);
    // One that keeps it but moves it: the pane stays on it.
    window.TypeFilter(L"");
    window.Pump();
    SettlePreview(pane.Core());
    EXPECT_EQ(window.SelectedRow(), 1);
    EXPECT_TRUE(Text(pane.heading).starts_with(L"notes.txt: ")) << Text(pane.heading);
    window.Key(window.Grid(), VK_DOWN);
    SettlePreview(pane.Core());

    // Space on the grid hides it and gives the room back; again, it shows the current row.
    window.Key(window.Grid(), VK_SPACE);
    window.Pump();
    EXPECT_FALSE(::IsWindowVisible(pane.Handle()));
    EXPECT_EQ(Placed(window.Grid()).right, wholeGrid.right);
    window.Key(window.Grid(), VK_UP);
    window.Key(window.Grid(), VK_SPACE);
    window.Pump();
    SettlePreview(pane.Core());
    EXPECT_TRUE(::IsWindowVisible(pane.Handle()));
    EXPECT_TRUE(Text(pane.heading).starts_with(L"notes.txt: "));

    // The context menu's "Preview" hides it.
    {
        MenuAnswers menus(L"Preview");
        window.Key(window.Grid(), VK_APPS);
        ASSERT_EQ(menus.Seen().size(), 1u);
    }
    window.Pump();
    EXPECT_FALSE(::IsWindowVisible(pane.Handle()));
}

}  // namespace
