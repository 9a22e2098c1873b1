// Dragging the current row out of the grid: the data object and drop source the window hands to OLE,
// and a drag through the real grid that takes the file out into the window's private folder.
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/win32/file_drag.h"
#include "tests/app/win32/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using win32_test::DialogAnswers;
using win32_test::Native;
using win32_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

FORMATETC Format(CLIPFORMAT format) {
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// The files a CF_HDROP medium names.
std::vector<std::wstring> DroppedFiles(IDataObject& data) {
    FORMATETC format = Format(CF_HDROP);
    STGMEDIUM medium{};
    if (FAILED(data.GetData(&format, &medium))) return {};
    auto drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal));
    std::vector<std::wstring> files;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        std::wstring name(::DragQueryFileW(drop, index, nullptr, 0), L'\0');
        ::DragQueryFileW(drop, index, name.data(), static_cast<UINT>(name.size() + 1));
        files.push_back(name);
    }
    ::GlobalUnlock(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
    return files;
}

POINT CentreOf(HWND window) {
    RECT place{};
    ::GetWindowRect(window, &place);
    return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

// Presses the button on row `row`'s name and drags away: the grid starts a drag once the pressed button
// moves away; OLE then follows the mouse until the button is found released, here over the window itself.
void DragRow(const Window& window, int row) {
    const POINT centre = CentreOf(window.Grid());
    ::SetCursorPos(centre.x, centre.y);
    RECT cell{};
    cell.left = LVIR_LABEL;
    ::SendMessageW(window.Grid(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    const LPARAM at = MAKELPARAM(cell.left + 40, (cell.top + cell.bottom) / 2);
    const LPARAM away = MAKELPARAM(cell.left + 40, cell.bottom + 60);
    ::PostMessageW(window.Grid(), WM_MOUSEMOVE, MK_LBUTTON, away);
    ::PostMessageW(window.Grid(), WM_MOUSEMOVE, 0, away);
    ::PostMessageW(window.Grid(), WM_LBUTTONUP, 0, away);
    ::SendMessageW(window.Grid(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    window.Pump();
}

// Every file below `folder`: its name, a space and its bytes, sorted.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().filename().string() + " " + ReadFileBytes(entry.path()));
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(WindowDrag, DataObjectOffersTheFilesAsCfHdropOnly) {
    const fs::path file = L"C:\\Temp\\zuv-unpacker-1\\1\\pack\\caf\u00e9 \u6570.txt";
    const fs::path second = L"C:/Temp/zuv-unpacker-1/1/pack/maps/b.map";
    IDataObject* several = MakeFileDataObject({file, second});
    EXPECT_EQ(DroppedFiles(*several),
              (std::vector<std::wstring>{file.wstring(), L"C:\\Temp\\zuv-unpacker-1\\1\\pack\\maps\\b.map"}));
    EXPECT_EQ(several->Release(), 0u);
    IDataObject* data = MakeFileDataObject({file});
    EXPECT_EQ(DroppedFiles(*data), std::vector<std::wstring>{file.wstring()});
    FORMATETC drop = Format(CF_HDROP);
    EXPECT_EQ(data->QueryGetData(&drop), S_OK);
    for (CLIPFORMAT other : {CLIPFORMAT{CF_UNICODETEXT}, CLIPFORMAT{CF_TEXT}}) {
        FORMATETC format = Format(other);
        EXPECT_EQ(data->QueryGetData(&format), DV_E_FORMATETC);
        STGMEDIUM medium{};
        EXPECT_EQ(data->GetData(&format, &medium), DV_E_FORMATETC);
    }
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC listed[2]{};
    ULONG fetched = 0;
    formats->Next(2, listed, &fetched);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(listed[0].cfFormat, CF_HDROP);
    formats->Release();
    EXPECT_EQ(data->Release(), 0u);
}

TEST(WindowDrag, DropSourceDropsElsewhereAndCancelsOverTheWindowOrOnEsc) {
    Window window;
    IDropSource* source = MakeDropSource(window.Handle());
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    // Released over the window itself, over one of its controls, and away from it.
    for (HWND over : {window.Handle(), window.Grid()}) {
        const POINT centre = CentreOf(over);
        ::SetCursorPos(centre.x, centre.y);
        EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_CANCEL);
    }
    RECT outer{};
    ::GetWindowRect(window.Handle(), &outer);
    ::SetCursorPos(outer.right + 40, outer.bottom + 40);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source->Release(), 0u);
}

TEST(WindowDrag, DragOutOfTheGridTakesTheFileOutAndADropOnTheWindowOpensNothing) {
    TestDir dir;
    // The row dragged is itself a package: a drop back on the window would list it.
    FixturePackage inner;
    inner.Add(StoredFile("deep.txt", "deep"));
    FixturePackage outer;
    outer.Add(StoredFile("first.txt", "1")).Add(StoredFile("nested/inner.zuv", inner.Bytes()));
    const fs::path package = outer.WriteTo(dir / "outer.zuv");
    Window window;
    window.Drop({package});
    window.Pump();
    ASSERT_EQ(window.Rows(), 2);
    window->SelectRow(1);

    DialogAnswers answers;
    DragRow(window, 1);

    EXPECT_TRUE(answers.Seen().empty());
    const fs::path folder = window->Core().TemporaryFolder().Path();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{"inner.zuv " + inner.Bytes()}));
    // Still the outer package's rows: the drop opened nothing.
    EXPECT_EQ(window.Rows(), 2);
    EXPECT_EQ(window.Cell(1, 1), L"nested/inner.zuv");
    EXPECT_EQ(window->Core().Listed().path, fs::path(Native(package)));
}

TEST(WindowDrag, ShiftArrowsAndCtrlASelectRowsWhoseDragTakesOutEveryFile) {
    TestDir dir;
    FixturePackage package;
    package.Add(StoredFile("first.txt", "1")).Add(StoredFile("maps/b.map", "bb")).Add(StoredFile("c.txt", "ccc"));
    Window window;
    window.Drop({package.WriteTo(dir / "three.zuv")});
    window.Pump();
    ASSERT_EQ(window.Rows(), 3);

    // Shift+Down from the first row: two rows, the current one the second.
    window.Key(window.Grid(), VK_DOWN, /*ctrl=*/false, /*shift=*/true);
    window.Pump();
    EXPECT_EQ(window->Core().Selection().RowCount(), 2);
    EXPECT_EQ(window->Core().ContextMenu(1).at(1).text, "Extract 2 selected files\xE2\x80\xA6");
    window.Key(window.Grid(), 'A', /*ctrl=*/true);
    window.Pump();
    EXPECT_EQ(window->Core().Selection().RowCount(), 3);

    DialogAnswers answers;
    DragRow(window, 2);
    EXPECT_TRUE(answers.Seen().empty());
    const fs::path folder = window->Core().TemporaryFolder().Path();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{"b.map bb", "c.txt ccc", "first.txt 1"}));
}
