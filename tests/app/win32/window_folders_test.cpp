// The folder view through the real Win32 controls: the "Folders" toggle in the tool bar, the path bar
// below it, Enter, a double click, Backspace and Alt+Up on the grid, and the filter's scope.
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <string>

#include "tests/app/win32/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using win32_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;
using Texts = std::vector<std::wstring>;

namespace {

fs::path WritePackage(const fs::path& dir) {
    FixturePackage package;
    package.Add(StoredFile("maps/world/b.map", "bbbbbbbbbbbbbbbbbbbb"))
        .Add(StoredFile("notes.txt", "N"))
        .Add(StoredFile("maps/A.MAP", "aaaaaaaaaa"))
        .Add(StoredFile("tools/map-viewer.exe", "MZ program"));
    return package.WriteTo(dir / "data.zuv");
}

void Press(const Window& window, HWND button) {
    ::SendMessageW(button, BM_CLICK, 0, 0);
    window.Pump();
}

bool Visible(HWND control) { return ::IsWindowVisible(control) != FALSE; }

std::wstring TextOf(HWND control) {
    wchar_t text[256] = {};
    ::GetWindowTextW(control, text, 256);
    return text;
}

}  // namespace

TEST(WindowFolders, TheToggleShowsFoldersWithAPathBarAndTheKeysWalkThem) {
    TestDir dir;
    Window window;
    window.Drop({WritePackage(dir.path())});
    window.Pump();
    const FolderBarWindow& folders = *window->Folders;
    EXPECT_EQ(::GetParent(folders.Toggle()), window->toolBar);
    EXPECT_FALSE(Visible(folders.PathEdit()));
    EXPECT_EQ(window.Rows(), 4);

    Press(window, folders.Toggle());
    EXPECT_TRUE(Visible(folders.PathEdit()));
    EXPECT_EQ(window.Column(1), (Texts{L"maps/", L"tools/", L"notes.txt"}));
    EXPECT_EQ(window.Cell(0, 3), L"2 files");
    EXPECT_EQ(TextOf(folders.PathEdit()), L"/");
    EXPECT_FALSE(::IsWindowEnabled(folders.UpButton()));
    // The grid sits below the path bar.
    RECT grid{}, path{};
    ::GetWindowRect(window.Grid(), &grid);
    ::GetWindowRect(folders.PathEdit(), &path);
    EXPECT_GE(grid.top, path.bottom);

    window.Key(window.Grid(), VK_RETURN);
    EXPECT_EQ(window.Column(1), (Texts{L"world/", L"A.MAP"}));
    EXPECT_EQ(TextOf(folders.PathEdit()), L"/maps");
    // A double click on a folder row enters it.
    RECT cell{};
    cell.left = LVIR_LABEL;
    ::SendMessageW(window.Grid(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
    const LPARAM at = MAKELPARAM(cell.left + 20, (cell.top + cell.bottom) / 2);
    ::SendMessageW(window.Grid(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(window.Grid(), WM_LBUTTONUP, 0, at);
    ::SendMessageW(window.Grid(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(window.Grid(), WM_LBUTTONUP, 0, at);
    window.Pump();
    EXPECT_EQ(window.Column(1), (Texts{L"b.map"}));
    window.Key(window.Grid(), VK_BACK);
    EXPECT_EQ(window.Column(1), (Texts{L"world/", L"A.MAP"}));
    EXPECT_EQ(window.SelectedRow(), 0);
    ::SendMessageW(window.Grid(), WM_SYSKEYDOWN, VK_UP, 0x20000001);
    ::SendMessageW(window.Grid(), WM_SYSKEYUP, VK_UP, static_cast<LPARAM>(0xE0000001u));
    window.Pump();
    EXPECT_EQ(window.Column(1), (Texts{L"maps/", L"tools/", L"notes.txt"}));

    // A path typed into the bar, then a filter in that folder and its scope.
    ::SetWindowTextW(folders.PathEdit(), L"\\maps\\");
    window.Key(folders.PathEdit(), VK_RETURN);
    EXPECT_EQ(TextOf(folders.PathEdit()), L"/maps");
    window.TypeFilter(L"a");
    EXPECT_EQ(window.Column(1), (Texts{L"maps/A.MAP", L"maps/world/b.map", L"tools/map-viewer.exe"}));
    Press(window, folders.ScopeBox());
    EXPECT_EQ(window.Column(1), (Texts{L"A.MAP", L"world/b.map"}));

    // Off again: the flat list, the filter kept.
    Press(window, folders.Toggle());
    EXPECT_FALSE(Visible(folders.PathEdit()));
    EXPECT_EQ(window.Column(1), (Texts{L"maps/world/b.map", L"maps/A.MAP", L"tools/map-viewer.exe"}));
}
