// The window as a package browser, through its real controls: the filter box, the sortable header, the
// grid's context menu, the run's progress and Stop, the command line and the status bar's text.
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/core/run_risk.h"
#include "app/win32/file_type_facts.h"
#include "app/win32/shell_calls.h"
#include "app/win32/tool_bar.h"
#include "tests/app/win32/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using win32_test::DialogAnswers;
using win32_test::MenuAnswers;
using win32_test::Moment;
using win32_test::Native;
using win32_test::StatusWatch;
using win32_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

// Five stored files whose names, versions and sizes sort differently from their table order.
FixturePackage Five() {
    // Table order is the order of the Add calls, and the row numbers follow it: notes.txt is "2.",
    // maps/A.MAP "3." and tools/map-viewer.exe "5.".
    FixturePackage package;
    package.Add(StoredFile("maps/world/b.map", "bbbbbbbbbbbbbbbbbbbb"))
        .Add(StoredFile("notes.txt", "N"))
        .Add(StoredFile("maps/A.MAP", "aaaaaaaaaa"))
        .Add(StoredFile("readme.md", "readme text"))
        .Add(StoredFile("tools/map-viewer.exe", "MZ program"));
    return package;
}

// Pumping after the drop lets the listing fill before the caller reads the rows.
void OpenPackage(const Window& window, const fs::path& package) {
    window.Drop({package});
    window.Pump();
}

// Column 1 holds the stored names; column 0 holds the row numbers such as "1.".
std::vector<std::wstring> Names(const Window& window) {
    return window.Column(1);
}

// The right mouse button pressed and released over body row `row`'s name, as the system sends it.
void RightClickRow(const Window& window, int row) {
    RECT cell{};
    // LVM_GETITEMRECT takes the wanted part of the row in the rectangle's left field; LVIR_LABEL
    // asks for the name's label.
    cell.left = LVIR_LABEL;
    ::SendMessageW(window.Grid(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    // 40 pixels into the label and halfway down the row, in the grid's client coordinates.
    const LPARAM at = MAKELPARAM(cell.left + 40, (cell.top + cell.bottom) / 2);
    // The grid waits for the button's release before it tells of the click.
    ::PostMessageW(window.Grid(), WM_RBUTTONUP, 0, at);
    ::SendMessageW(window.Grid(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    // The pump delivers what the click sets off, such as the context menu.
    window.Pump();
}

// Keeps only the items' texts, in menu order, so a whole menu compares against one list.
std::vector<std::wstring> ItemTexts(const std::vector<MenuAnswers::Item>& items) {
    std::vector<std::wstring> texts;
    for (const auto& item : items) texts.push_back(item.text);
    return texts;
}

// The name MSAA gives a control, as a screen reader reads it.
std::wstring AccessibleName(HWND control) {
    // A distinct placeholder text comes back when there is no accessible object, so a failed
    // comparison shows why; an empty string means the name call failed or gave none.
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&accessible))))
        return L"(no accessible object)";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring text;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name) text = name;
    ::SysFreeString(name);
    accessible->Release();
    return text;
}

std::wstring ClipboardText() {
    std::wstring text;
    // Empty when the clipboard cannot be opened or holds no CF_UNICODETEXT.
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied up to its terminating null while the handle is locked.
        text = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

// A file type and the command that opens it, registered for the test's run.
class RegisteredType {
public:
    // Writes into HKEY_CLASSES_ROOT first; only when that fails does it write under
    // HKEY_CURRENT_USER's Software\Classes, and root_ remembers which one was used, so the
    // destructor removes the keys from that same place.
    RegisteredType(std::wstring extension, std::wstring name, const std::wstring& command)
        : extension_(std::move(extension)), name_(std::move(name)) {
        root_ = Register(HKEY_CLASSES_ROOT, L"", command) ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
        if (root_ == HKEY_CURRENT_USER) Register(HKEY_CURRENT_USER, L"Software\\Classes\\", command);
    }
    // Removes both trees, the type's name and the extension, under the root chosen at
    // construction.
    ~RegisteredType() {
        const std::wstring base = root_ == HKEY_CLASSES_ROOT ? L"" : L"Software\\Classes\\";
        ::RegDeleteTreeW(root_, (base + name_).c_str());
        ::RegDeleteTreeW(root_, (base + extension_).c_str());
    }
    // Each object removes the keys it wrote; a copy would remove them a second time.
    RegisteredType(const RegisteredType&) = delete;
    RegisteredType& operator=(const RegisteredType&) = delete;

private:
    // Two values: the extension's default value names the type, and the type's shell\open\command
    // holds the command; && stops at the first write that fails.
    bool Register(HKEY root, const std::wstring& base, const std::wstring& command) const {
        // Size in bytes including the terminating null: a name of 3 characters gives (3 + 1) * 2 =
        // 8.
        const auto bytes = [](const std::wstring& text) { return static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)); };
        return ::RegSetKeyValueW(root, (base + extension_).c_str(), nullptr, REG_SZ, name_.c_str(), bytes(name_)) ==
                   ERROR_SUCCESS &&
               ::RegSetKeyValueW(root, (base + name_ + L"\\shell\\open\\command").c_str(), nullptr, REG_SZ,
                                 command.c_str(), bytes(command)) == ERROR_SUCCESS;
    }

    std::wstring extension_;
    std::wstring name_;
    HKEY root_;
};

}  // namespace

TEST(WindowBrowser, FilterBoxComesAfterTheButtonsWithItsNameAndCue) {
    Window window;
    HWND edit = window.FilterEdit();
    // The filter box is a child of the tool bar, not of the main window.
    EXPECT_EQ(::GetParent(edit), window->toolBar);
    // A screen reader names an edit box after the label just before it.
    HWND label = ::GetWindow(edit, GW_HWNDPREV);
    wchar_t text[32] = {};
    ::GetWindowTextW(label, text, 32);
    EXPECT_STREQ(text, L"Filter");
    EXPECT_EQ(AccessibleName(edit), L"Filter");
    wchar_t cue[32] = {};
    ASSERT_TRUE(::SendMessageW(edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 32));
    EXPECT_STREQ(cue, L"Filter names");

    // The box's screen rectangle is mapped into tool bar coordinates; it must lie right of the
    // last button, inside the bar's height, and be wider than 100 pixels.
    RECT box{};
    ::GetWindowRect(edit, &box);
    ::MapWindowPoints(nullptr, window->toolBar, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_GT(box.left, ButtonsRight(window->toolBar));
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, ToolBarHeight);
    EXPECT_GT(box.right - box.left, 100);
}

TEST(WindowBrowser, FilterShowsTheMatchingRowsWithTheirNumbersAndEscEmptiesIt) {
    TestDir dir;
    Window window;
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    ASSERT_EQ(window.Rows(), 5);

    // Each filter and the row numbers it leaves shown. "MAP" matches b.map, A.MAP and
    // map-viewer.exe, so 1., 3. and 5.; "*.map" also matches A.MAP, so patterns ignore ASCII case
    // too; "?" stands for one character and does not cross "/"; "[nr]*" matches names starting
    // with n or r.
    const struct {
        std::wstring text;
        std::vector<std::wstring> numbers;
    } cases[] = {
        {L"MAP", {L"1.", L"3.", L"5."}},      // a substring, ignoring the case of ASCII letters
        {L"*.map", {L"1.", L"3."}},           // a shell pattern over the whole name
        {L"maps/?.MAP", {L"3."}},
        {L"[nr]*", {L"2.", L"4."}},
        {L"nothing", {}},
    };
    for (const auto& filter : cases) {
        SCOPED_TRACE(filter.text);
        window.TypeFilter(filter.text);
        window.Pump();
        EXPECT_EQ(window.Column(0), filter.numbers);
        // The idle status counts shown rows against all rows, for example "3 of 5 stored files
        // shown".
        const std::wstring idle = std::to_wstring(filter.numbers.size()) + L" of 5 stored files shown";
        EXPECT_EQ(window.Status(), idle);
        EXPECT_EQ(window.StatusWindowText(), idle);
    }

    // Esc in the box empties it, shows every row again and puts the status back to "Ready".
    window.TypeFilter(L"map");
    window.Key(window.FilterEdit(), VK_ESCAPE);
    window.Pump();
    EXPECT_EQ(window.Rows(), 5);
    EXPECT_EQ(window.Status(), L"Ready");
    EXPECT_EQ(window.StatusWindowText(), L"Ready");
    EXPECT_EQ(::GetWindowTextLengthW(window.FilterEdit()), 0);
}

TEST(WindowBrowser, CtrlFFocusesTheFilterAndTabOrEnterGoBackToTheGrid) {
    Window window;
    // A new window starts with the focus in the grid.
    ASSERT_EQ(::GetFocus(), window.Grid());
    window.Key(window.Grid(), 'F', /*ctrl=*/true);
    EXPECT_EQ(::GetFocus(), window.FilterEdit());
    window.Key(window.FilterEdit(), VK_TAB);
    EXPECT_EQ(::GetFocus(), window.Grid());
    // Shift+Tab from the grid goes back to the filter box.
    window.Key(window.Grid(), VK_TAB, false, /*shift=*/true);
    EXPECT_EQ(::GetFocus(), window.FilterEdit());
    window.Key(window.FilterEdit(), VK_RETURN);
    EXPECT_EQ(::GetFocus(), window.Grid());
    // F alone is the grid's own: it moves to a row starting with F, not to the filter.
    window.Key(window.Grid(), 'F');
    EXPECT_EQ(::GetFocus(), window.Grid());
}

TEST(WindowBrowser, HeaderClicksSortTheShownRowsReverseAndRestore) {
    TestDir dir;
    Window window;
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    // Table order is taken before any sort, so that restoring it can be checked.
    const std::vector<std::wstring> tableOrder = Names(window);
    HWND header = reinterpret_cast<HWND>(::SendMessageW(window.Grid(), LVM_GETHEADER, 0, 0));
    // Only the sort arrow bits of the header item: HDF_SORTUP, HDF_SORTDOWN or 0 when the column
    // is unsorted.
    const auto sortMark = [&](int column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
        return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
    };

    // Names as a file manager sorts them: a folder's subfolders before its files, case ignored.
    window.ClickHeader(1);
    // maps/world/b.map comes before maps/A.MAP because a subfolder comes before a folder's files,
    // and the folders maps and tools come before the top-level files.
    EXPECT_EQ(Names(window), (std::vector<std::wstring>{L"maps/world/b.map", L"maps/A.MAP", L"tools/map-viewer.exe",
                                                        L"notes.txt", L"readme.md"}));
    // Row numbers stay with their rows through the sort.
    EXPECT_EQ(window.Column(0), (std::vector<std::wstring>{L"1.", L"3.", L"5.", L"2.", L"4."}));
    EXPECT_EQ(sortMark(1), HDF_SORTUP);
    // A second click on the same column reverses the order.
    window.ClickHeader(1);
    EXPECT_EQ(Names(window).front(), L"readme.md");
    EXPECT_EQ(sortMark(1), HDF_SORTDOWN);

    // Sizes as numbers: 1 < 10 < 11 < 20.
    window.ClickHeader(5);
    // Sizes: notes.txt 1, maps/A.MAP 10, map-viewer.exe 10, readme.md 11, b.map 20; sorted as
    // text, "1" < "10" < "11" < "20" gives the same order.
    EXPECT_EQ(window.Column(5), (std::vector<std::wstring>{L"1", L"10", L"10", L"11", L"20"}));
    // Sorting by another column clears the name column's arrow.
    EXPECT_EQ(sortMark(1), 0);
    EXPECT_EQ(sortMark(5), HDF_SORTUP);

    // A filter keeps the order; column 0 restores table order.
    window.TypeFilter(L"map");
    window.Pump();
    // Still sorted by size: A.MAP (10) and map-viewer.exe (10) come before b.map (20), giving 3.,
    // 5., 1.
    EXPECT_EQ(window.Column(0), (std::vector<std::wstring>{L"3.", L"5.", L"1."}));
    window.TypeFilter(L"");
    // Column 0 holds the row numbers; clicking it brings table order back and clears the size
    // column's arrow.
    window.ClickHeader(0);
    EXPECT_EQ(Names(window), tableOrder);
    EXPECT_EQ(sortMark(5), 0);
}

TEST(WindowBrowser, DraggingAHeaderBorderResizesWithoutSorting) {
    TestDir dir;
    Window window;
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    const std::vector<std::wstring> tableOrder = Names(window);
    HWND header = reinterpret_cast<HWND>(::SendMessageW(window.Grid(), LVM_GETHEADER, 0, 0));
    RECT item{};
    ::SendMessageW(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    const int before = window.ColumnWidth(2);
    const int y = (item.top + item.bottom) / 2;
    ::SendMessageW(header, WM_MOUSEMOVE, 0, MAKELPARAM(item.right - 1, y));
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.right - 1, y));
    ::SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(item.right + 30, y));
    ::SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(item.right + 30, y));
    window.Pump();
    EXPECT_EQ(window.ColumnWidth(2), before + 31);
    // The press on the border resized the column and did not count as a click that sorts.
    EXPECT_EQ(Names(window), tableOrder);
}

TEST(WindowBrowser, ContextMenuOffersTheCoreItemsByMouseAndKeyboard) {
    TestDir dir;
    Window window;
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    // Row 0 is maps/world/b.map; the items name only its last part, and the ellipsis marks the
    // item that asks for more.
    const std::vector<std::wstring> rowItems = {L"Extract \"b.map\"\u2026", L"Open \"b.map\"", L"Preview", L"Copy name"};

    struct Opening {
        const char* how;
        std::function<void()> open;
    };
    // Each way to open the menu must show exactly one menu with the same items.
    const Opening openings[] = {
        {"right click", [&] { RightClickRow(window, 0); }},
        {"menu key", [&] { window.Key(window.Grid(), VK_APPS); }},
        {"shift+F10", [&] { window.Key(window.Grid(), VK_F10, false, /*shift=*/true); }},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.how);
        // Row 0 is selected again before each opening, so every menu names b.map.
        window->SelectRow(0);
        MenuAnswers menus(L"");
        opening.open();
        ASSERT_EQ(menus.Seen().size(), 1u);
        EXPECT_EQ(ItemTexts(menus.Seen()[0]), rowItems);
    }

    // A right click makes its row current first; with a filter, the shown files have an item of their own.
    window.TypeFilter(L"map");
    window.Pump();
    MenuAnswers menus(L"");
    RightClickRow(window, 1);
    EXPECT_EQ(window.SelectedRow(), 1);
    ASSERT_EQ(menus.Seen().size(), 1u);
    EXPECT_EQ(ItemTexts(menus.Seen()[0]), (std::vector<std::wstring>{L"Extract \"A.MAP\"\u2026", L"Extract 3 shown files\u2026",
                                                                     L"Open \"A.MAP\"", L"Preview", L"Copy name"}));
}

TEST(WindowBrowser, SelectingARowLeavesItTheOnlySelectedOneAlsoAfterTheUserMovedTheSelection) {
    TestDir dir;
    Window window;
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    // LVM_GETSELECTEDCOUNT counts every selected row, so a row that stays selected alongside the
    // new one would show up here.
    const auto selectedCount = [&] { return ::SendMessageW(window.Grid(), LVM_GETSELECTEDCOUNT, 0, 0); };
    // After a row the grid selected itself, after one the user moved to with a key, and back up.
    window->SelectRow(1);
    EXPECT_EQ(window.SelectedRow(), 1);
    window->SelectRow(3);
    EXPECT_EQ(window.SelectedRow(), 3);
    EXPECT_EQ(selectedCount(), 1);
    // The Down key moves the selection from row 3 to row 4 in the grid itself.
    window.Key(window.Grid(), VK_DOWN);
    window.Pump();
    EXPECT_EQ(window.SelectedRow(), 4);
    window->SelectRow(0);
    EXPECT_EQ(window.SelectedRow(), 0);
    EXPECT_EQ(selectedCount(), 1);
    // Selecting the row that is already current still leaves exactly one row selected.
    window->SelectRow(0);
    EXPECT_EQ(window.SelectedRow(), 0);
    EXPECT_EQ(selectedCount(), 1);
}

TEST(WindowBrowser, CopyNamePutsTheStoredNameOnTheClipboard) {
    TestDir dir;
    Window window;
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    // Row 2 in table order is maps/A.MAP; the clipboard gets the whole stored name, folders
    // included.
    window->SelectRow(2);
    MenuAnswers menus(L"Copy name");
    window.Key(window.Grid(), VK_APPS);
    ASSERT_EQ(menus.Seen().size(), 1u);
    EXPECT_EQ(ClipboardText(), L"maps/A.MAP");
}

TEST(WindowBrowser, ExtractItemsAskForTheDestinationAndWriteBelowThePackageFolder) {
    TestDir dir;
    Window window;
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    fs::create_directory(dir / "one");
    fs::create_directory(dir / "shown");

    window->SelectRow(3);
    {
        DialogAnswers answers;
        // The chosen destination's folder is dir/one; the file goes below it into a folder named
        // after the package's stem, "five".
        answers.Choose(dir / "one" / "just_select_the_directory");
        MenuAnswers menus(L"Extract \"readme.md\"\u2026");
        window.Key(window.Grid(), VK_APPS);
        window.Pump();
        EXPECT_EQ(answers.FileDialogsSeen(), 1);
    }
    EXPECT_EQ(ReadFileBytes(dir / "one" / "five" / "readme.md"), "readme text");
    // Exactly two entries below dir/one: the folder five and readme.md in it.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir / "one"), fs::recursive_directory_iterator()), 2);

    // "*.map" leaves two rows, and the menu item counts them.
    window.TypeFilter(L"*.map");
    window.Pump();
    {
        DialogAnswers answers;
        answers.Choose(dir / "shown" / "just_select_the_directory");
        MenuAnswers menus(L"Extract 2 shown files\u2026");
        window.Key(window.Grid(), VK_APPS);
        window.Pump();
    }
    // The stored folders below the package folder are kept, and notes.txt, which the filter hides,
    // is not written.
    EXPECT_EQ(ReadFileBytes(dir / "shown" / "five" / "maps" / "world" / "b.map"), "bbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(ReadFileBytes(dir / "shown" / "five" / "maps" / "A.MAP"), "aaaaaaaaaa");
    EXPECT_FALSE(fs::exists(dir / "shown" / "five" / "notes.txt"));
    // The status names the number of files and the folder they went into.
    EXPECT_EQ(window.Status(), L"2 files unpacked into " + Native(dir / "shown" / "five"));
}

TEST(WindowBrowser, OpeningAProgramAsksFirstWithNoAsTheDefaultAnswer) {
    TestDir dir;
    Window window;
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    // Row 4 is tools/map-viewer.exe; the question box is answered with No.
    window->SelectRow(4);
    DialogAnswers answers;
    answers.PressInBoxes(IDNO);
    MenuAnswers menus(L"Open \"map-viewer.exe\"");
    window.Key(window.Grid(), VK_APPS);
    window.Pump();
    const auto seen = answers.Seen();
    // No ends it after the one box, with nothing opened.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, L"ZUV Unpacker");
    EXPECT_NE(seen[0].text.find(L"map-viewer.exe"), std::wstring::npos) << seen[0].text;
    EXPECT_EQ(seen[0].icon, win32_test::SeenDialog::Icon::Warning);
    EXPECT_EQ(seen[0].buttons, 2);
    EXPECT_EQ(seen[0].defaultButton, IDNO);
}

TEST(WindowBrowser, OpenStartsTheSystemApplicationOnTheFileTakenOut) {
    TestDir dir;
    // An application of this test's own for one type of file: it copies the file it is given. The
    // classes root takes it where the test may write there (wine's does not read the user's classes),
    // else the user's classes.
    const fs::path copy = dir / "opened.txt";
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    // The command copies the file it is given to opened.txt, so that file's content proves the
    // application was started on the file taken out.
    const std::wstring command = L"\"" + std::wstring(system) + L"\\cmd.exe\" /c copy \"%1\" \"" + Native(copy) + L"\"";
    // The registration lasts until the end of the test; the destructor removes it.
    const RegisteredType type(L".zuvtest", L"zuvtest.document", command);
    FixturePackage package;
    package.Add(StoredFile("docs/letter.zuvtest", "Dear reader")).Add(StoredFile("docs/no-application.zuvnone", "x"));
    Window window;
    OpenPackage(window, package.WriteTo(dir / "letters.zuv"));
    {
        DialogAnswers answers;
        MenuAnswers menus(L"Open \"letter.zuvtest\"");
        window.Key(window.Grid(), VK_APPS);
        window.Pump();
        // A registered viewer type opens without any message box.
        EXPECT_TRUE(answers.MessageTexts().empty()) << answers.MessageTexts().front();
    }
    // The copy runs in another process, so this polls up to 100 times, 100 ms apart, about ten
    // seconds in all.
    for (int wait = 0; wait < 100 && !fs::exists(copy); ++wait) ::Sleep(100);
    EXPECT_EQ(ReadFileBytes(copy), "Dear reader");
    // The file was taken out into the window's own folder, not next to the package.
    EXPECT_FALSE(window->Core().TemporaryFolder().Path().empty());
    EXPECT_FALSE(fs::exists(dir / "letters"));

    // A type no application opens: the system cannot tell what opening it would do, so the question
    // comes first; after a Yes, the failure box with the system's reason.
    window->SelectRow(1);
    DialogAnswers answers;
    answers.PressInBoxes(IDYES);
    MenuAnswers menus(L"Open \"no-application.zuvnone\"");
    window.Key(window.Grid(), VK_APPS);
    window.Pump();
    // Two boxes: the question first, then the failure.
    ASSERT_EQ(answers.MessageTexts().size(), 2u);
    EXPECT_EQ(answers.Seen()[0].icon, win32_test::SeenDialog::Icon::Warning);
    // The package and the stored file first; the system's text names the file where it leaves a place.
    const std::wstring failure = answers.MessageTexts()[1];
    EXPECT_NE(failure.find(L".zuv: docs/no-application.zuvnone: Cannot open file \""), std::wstring::npos) << failure;
    // The system's text has its place for the file name filled in, so no "%1" is left.
    EXPECT_EQ(failure.find(L"%1"), std::wstring::npos) << failure;
    EXPECT_EQ(answers.Seen()[1].icon, win32_test::SeenDialog::Icon::Stop);
}

TEST(WindowBrowser, TheRiskQuestionGoesByPathextAndTheFileAssociations) {
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    // Three registrations: a viewer program that opens the file, a command that runs the file
    // itself, and a script host.
    const std::wstring viewer = L"\"" + std::wstring(system) + L"\\notepad.exe\" \"%1\"";
    const RegisteredType shown(L".zuvshown", L"zuvshown.document", viewer);
    const RegisteredType runsItself(L".zuvruns", L"zuvruns.program", L"\"%1\" %*");
    const RegisteredType script(L".zuvscript", L"zuvscript.file", L"\"" + std::wstring(system) + L"\\wscript.exe\" \"%1\"");
    const struct {
        const wchar_t* name;
        bool asked;
    } cases[] = {
        {L"C:\\x\\letter.zuvshown", false}, {L"C:\\x\\tool.zuvruns", true}, {L"C:\\x\\job.zuvscript", true},
        {L"C:\\x\\setup.exe", true},        {L"C:\\x\\launcher", true},     {L"C:\\x\\report.zzqq", true},
    };
    for (const auto& c : cases) {
        const FileTypeFacts facts = AssociationTypeFacts(c.name);
        // A value means a question would be asked; the open command found is printed when a case
        // fails.
        EXPECT_EQ(RunRisk(c.name, {}, facts).has_value(), c.asked) << fs::path(c.name).string() << ": " << facts.openCommand;
    }
}

TEST(WindowBrowser, UnpackShowsCountProgressAndStopThenHidesThem) {
    TestDir dir;
    Window window;
    FixturePackage package;
    package.Add(StoredFile("a.txt", "aaaa")).Add(StoredFile("b.txt", "bbbb")).Add(StoredFile("c.txt", "cccc"));
    OpenPackage(window, package.WriteTo(dir / "abc.zuv"));
    fs::create_directory(dir / "out");

    // StatusWatch records a moment of the status, run controls, count and progress while the run
    // goes on.
    StatusWatch watch(window);
    DialogAnswers answers;
    answers.Choose(dir / "out" / "just_select_the_directory");
    window.Click(UnpackButtonId);
    window.Pump();
    const auto& moments = watch.Moments();
    // The files drawn (the first at least), each with its own count; then the idle text.
    ASSERT_GE(moments.size(), 2u);
    EXPECT_EQ(moments.front().status, L"Extracting File: a.txt");
    for (std::size_t moment = 0; moment + 1 < moments.size(); ++moment) {
        SCOPED_TRACE(moment);
        const std::wstring& status = moments[moment].status;
        ASSERT_EQ(status.rfind(L"Extracting File: ", 0), 0u) << status;
        // "Extracting File: b.txt" has 'b' five characters from the end, so the index is 1 and the
        // count should read "2 of 3".
        const std::size_t file = static_cast<std::size_t>(status[status.size() - 5] - L'a');
        ASSERT_LT(file, 3u) << status;
        EXPECT_TRUE(moments[moment].runShown);
        EXPECT_EQ(moments[moment].count, std::to_wstring(file + 1) + L" of 3");
        EXPECT_EQ(moments[moment].statusWindowText, moments[moment].status);
        // For index 1 the progress must be at least 1 * 333 - 1 = 332.
        EXPECT_GE(moments[moment].progress, static_cast<int>(file) * 333 - 1);
    }
    // The last moment comes after the run: its controls are hidden and the status bar is back in
    // simple mode.
    EXPECT_FALSE(moments.back().runShown);
    EXPECT_EQ(moments.back().statusWindowText, L"3 files unpacked into " + Native(dir / "out" / "abc"));
    EXPECT_FALSE(::IsWindowVisible(window->Run->Progress()));
    EXPECT_TRUE(::SendMessageW(window->statusBar, SB_ISSIMPLE, 0, 0));

    // The run's controls carry the names a screen reader reads.
    wchar_t kind[64] = {};
    ::GetClassNameW(window->Run->Progress(), kind, 64);
    // The progress bar is the common control's own class.
    EXPECT_STREQ(kind, PROGRESS_CLASSW);
    wchar_t name[32] = {};
    ::GetWindowTextW(window->Run->Progress(), name, 32);
    EXPECT_STREQ(name, L"Progress");
    EXPECT_EQ(AccessibleName(window->Run->Progress()), L"Progress");
    ::GetWindowTextW(window->Run->Stop(), name, 32);
    EXPECT_STREQ(name, L"Stop");
    EXPECT_EQ(AccessibleName(window->Run->Stop()), L"Stop");
}

TEST(WindowBrowser, StopButtonAndEscEndTheRunAndSaySo) {
    const struct {
        const char* how;
        std::function<void(const Window&)> stop;
    } ways[] = {
        {"Stop button", [](const Window& window) { ::SendMessageW(window->Run->Stop(), BM_CLICK, 0, 0); }},
        {"Esc in the grid", [](const Window& window) { window.Key(window.Grid(), VK_ESCAPE); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        TestDir dir;
        Window window;
        FixturePackage package;
        // The third file is large enough to be still on its way when the stop comes, whatever the threads.
        package.Add(StoredFile("1.txt", "one")).Add(StoredFile("2.txt", "two")).Add(StoredFile("3.txt", std::string(64u << 20, 't')));
        OpenPackage(window, package.WriteTo(dir / "run.zuv"));
        fs::create_directory(dir / "out");

        // The watch is given the stop to carry out while the run goes on.
        StatusWatch watch(window, [&] { way.stop(window); });
        DialogAnswers answers;
        answers.Choose(dir / "out" / "just_select_the_directory");
        window.Click(UnpackButtonId);
        window.Pump();
        // The stop left the third file unwritten.
        EXPECT_FALSE(fs::exists(dir / "out" / "run" / "3.txt"));
        // The status starts with "Stopped: " and counts the files written against all three.
        EXPECT_EQ(window.Status().rfind(L"Stopped: ", 0), 0u) << window.Status();
        EXPECT_NE(window.Status().find(L" of 3 files unpacked"), std::wstring::npos) << window.Status();
        EXPECT_EQ(window.StatusWindowText(), window.Status());
        EXPECT_FALSE(::IsWindowVisible(window->Run->Stop()));
        // After the stop the Unpack button works again.
        EXPECT_TRUE(window.Enabled(UnpackButtonId));
    }
}

TEST(WindowBrowser, CommandLineIsReadAsWideCharacters) {
    // The program's own path is dropped; quoted arguments keep their spaces and their non-ASCII
    // characters.
    const auto arguments =
        SplitArguments(L"\"C:\\Program Files\\zuv-unpacker.exe\" --unpack-here \"D:\\Pakete \u00fcber\\\u6570\u636e \u00e9.zuv\"");
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].wstring(), L"--unpack-here");
    EXPECT_EQ(arguments[1].wstring(), L"D:\\Pakete \u00fcber\\\u6570\u636e \u00e9.zuv");
    // A command line with only the program's name gives no arguments.
    EXPECT_TRUE(SplitArguments(L"zuv-unpacker.exe").empty());
}

TEST(WindowBrowser, CommandLineOpensAPackageOrUnpacksItHereAndCloses) {
    TestDir dir;
    // A name beyond the ANSI code page, without the package extension: the user named it.
    const fs::path package = Five().WriteTo(dir.path() / L"\u6570\u636e package");
    {
        Window window;
        DialogAnswers answers;
        // A package path on the command line opens without any dialog, even without the package
        // extension.
        window->StartWith({package});
        window.Pump();
        EXPECT_TRUE(answers.Seen().empty());
        EXPECT_EQ(window.Rows(), 5);
        EXPECT_TRUE(window.Enabled(UnpackButtonId));
    }
    const fs::path here = Five().WriteTo(dir.path() / L"\u6570\u636e.zuv");
    Window window;
    DialogAnswers answers;
    // --unpack-here writes the files next to the package and closes the window.
    window->StartWith({"--unpack-here", here});
    // Pump returns true once the window is closed; it is tried up to 50 more times.
    bool closed = window.Pump();
    for (int wait = 0; wait < 50 && !closed; ++wait) closed = window.Pump();
    EXPECT_TRUE(answers.Seen().empty());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(::IsWindow(window.Handle()));
    // The files go into a folder named after the package's stem, next to it.
    EXPECT_EQ(ReadFileBytes(dir.path() / L"\u6570\u636e" / "readme.md"), "readme text");
}

TEST(WindowBrowser, StatusBarWindowTextIsTheTextItShows) {
    TestDir dir;
    Window window;
    // The window text matches the shown text from the start: "Ready".
    EXPECT_EQ(window.StatusWindowText(), L"Ready");
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    fs::create_directory(dir / "out");
    StatusWatch watch(window);
    DialogAnswers answers;
    answers.Choose(dir / "out" / "just_select_the_directory");
    window.Click(UnpackButtonId);
    window.Pump();
    ASSERT_GE(watch.Moments().size(), 2u);
    // The first file in table order is the first one drawn.
    EXPECT_EQ(watch.Moments()[0].statusWindowText, L"Extracting File: maps/world/b.map");
    for (const Moment& moment : watch.Moments()) EXPECT_EQ(moment.statusWindowText, moment.status);
}

TEST(WindowBrowser, F3AndSpaceShowThePreviewRightOfTheGridAndHideIt) {
    TestDir dir;
    Window window;
    OpenPackage(window, Five().WriteTo(dir / "five.zuv"));
    // A control's rectangle in the main window's client coordinates, so the grid and the pane
    // compare directly.
    const auto placeOf = [&](HWND control) {
        RECT place{};
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&place), 2);
        return place;
    };
    const RECT whole = placeOf(window.Grid());
    ASSERT_FALSE(::IsWindowVisible(window->previewPane.Handle()));

    // F3 works from the filter box too, not only from the grid.
    window.Key(window.FilterEdit(), VK_F3);
    window.Pump();
    ASSERT_TRUE(::IsWindowVisible(window->previewPane.Handle()));
    const RECT grid = placeOf(window.Grid());
    const RECT pane = placeOf(window->previewPane.Handle());
    EXPECT_LT(grid.right, whole.right);
    EXPECT_GE(pane.left, grid.right);
    // The pane takes exactly the grid's height, top and bottom.
    EXPECT_EQ(pane.top, grid.top);
    EXPECT_EQ(pane.bottom, grid.bottom);

    window.Key(window.Grid(), VK_SPACE);
    window.Pump();
    EXPECT_FALSE(::IsWindowVisible(window->previewPane.Handle()));
    EXPECT_EQ(placeOf(window.Grid()).right, whole.right);
}

TEST(WindowBrowser, NumberingColumnWidensForTheListingsLongestNumber) {
    TestDir dir;
    FixturePackage many;
    // Names f0 to f9999; the longest row number is "10000.".
    for (int entry = 0; entry < 10000; ++entry) many.Add(zuv::testing::EmptyFile("f" + std::to_string(entry)));
    Window window;
    OpenPackage(window, many.WriteTo(dir / "many.zuv"));
    ASSERT_EQ(window.Rows(), 10000);
    const auto width = static_cast<int>(
        ::SendMessageW(window.Grid(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(L"10000.")));
    // The column must fit that number's text width plus an edge on each side.
    EXPECT_GE(window.ColumnWidth(0), width + 2 * ::GetSystemMetrics(SM_CXEDGE));
}
