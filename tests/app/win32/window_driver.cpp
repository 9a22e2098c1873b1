/*
 * Drives the real main window from tests. Window builds a MainWindow, shows it and pumps its
 * queue, reads the grid, header, status bar and tool bar back through the controls' own messages,
 * and feeds in clicks, keys and WM_DROPFILES as the system would. DialogAnswers and MenuAnswers
 * each run a thread that lists the test thread's windows every 20 ms, records each new visible
 * dialog or menu under a mutex, and answers it by posting messages, so the test thread's own modal
 * loop does the work. They take the id of the thread that constructs them, so they must be built
 * on the test thread. StatusWatch subclasses the status bar: each SB_SETTEXTW posts a probe, and
 * dispatching that probe snapshots the window into a Moment.
 */
#include "tests/app/win32/window_driver.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shellapi.h>
#include <shlobj.h>  // DROPFILES


#include <algorithm>
#include <cwchar>
#include <iterator>

#include "app/win32/tool_bar.h"

using namespace zuv::app;

namespace win32_test {

namespace {

// A private message in the WM_APP range that the status bar subclass posts to itself after each
// text change and recognises when it is dispatched.
constexpr UINT ProbeMessage = WM_APP + 77;
// A message box's text control, as the system's message box template numbers it.
constexpr int MessageTextId = 0xFFFF;

// Names longer than 63 characters are cut short, which is enough for the class names compared here
// ("#32770", "#32768", "Button", "Static").
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// Asks for the length first and allocates one extra character for the terminating NUL.
std::wstring TextOf(HWND window) {
    const int length = static_cast<int>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // Trims at the first NUL, so a control that copies fewer characters than it announced leaves
    // no trailing NULs.
    text.resize(wcslen(text.c_str()));
    return text;
}

// The file dialog's file-name box: a combo box in some versions of the dialog, an edit box in others.
HWND FileNameBox(HWND dialog) {
    if (HWND box = ::GetDlgItem(dialog, cmb13)) return box;
    return ::GetDlgItem(dialog, edt1);
}

}  // namespace

// make_preferred changes its path in place, hence the copy; on Windows it turns "C:/Temp/a/b.map"
// into "C:\Temp\a\b.map".
std::wstring Native(const std::filesystem::path& path) {
    std::filesystem::path copy = path;
    return copy.make_preferred().wstring();
}

UINT ExpectedDpi() {
    wchar_t value[16] = {};
    // Returns 0 when the variable is unset and the needed size when it does not fit in 16
    // characters; both cases fall back to 96.
    const DWORD length = ::GetEnvironmentVariableW(L"ZUV_TEST_DPI", value, 16);
    // Text that is not a number parses as 0.
    return length > 0 && length < 16 ? static_cast<UINT>(std::wcstoul(value, nullptr, 10)) : 96;
}

int Scaled(int designPixels) {
    // MulDiv rounds to nearest: at 144 dpi, 20 design pixels give 30; at 120 dpi, 13 give 16.25,
    // so 16.
    return ::MulDiv(designPixels, static_cast<int>(ExpectedDpi()), 96);
}

Window::Window() {
    form_ = new MainWindow;
    handle_ = form_->Handle();
    form_->Show(SW_SHOWNORMAL);
    // Lets creation, show and first layout messages run before a test reads any control.
    Pump();
}

Window::~Window() {
    delete form_;
    // Whatever the window left queued, a quit message included, goes with it.
    Pump();
}

HWND Window::Grid() const {
    return form_->grid->Handle();
}

int Window::Rows() const {
    return static_cast<int>(::SendMessageW(Grid(), LVM_GETITEMCOUNT, 0, 0));
}

// Column 0 is the item's own label, the others are subitems; text beyond 1023 characters is cut
// off.
std::wstring Window::Cell(int row, int column) const {
    wchar_t text[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    ::SendMessageW(Grid(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::vector<std::wstring> Window::Row(int row) const {
    std::vector<std::wstring> cells;
    // Always reads columns 0 to 5.
    for (int column = 0; column < 6; ++column) cells.push_back(Cell(row, column));
    return cells;
}

std::wstring Window::Header(int column) const {
    wchar_t text[256] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    HWND header = reinterpret_cast<HWND>(::SendMessageW(Grid(), LVM_GETHEADER, 0, 0));
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return text;
}

int Window::ColumnWidth(int column) const {
    HDITEMW item{};
    // With HDI_WIDTH the header fills cxy with the column's width in pixels.
    item.mask = HDI_WIDTH;
    HWND header = reinterpret_cast<HWND>(::SendMessageW(Grid(), LVM_GETHEADER, 0, 0));
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return item.cxy;
}

std::wstring Window::Status() const {
    wchar_t text[1024] = {};
    ::SendMessageW(form_->statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

int Window::SelectedRow() const {
    // Searching from -1 starts at the first item, so this gives the first selected row.
    return static_cast<int>(::SendMessageW(Grid(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

bool Window::Enabled(int button) const {
    return ::SendMessageW(form_->toolBar, TB_ISBUTTONENABLED, static_cast<WPARAM>(button), 0) != 0;
}

void Window::Click(int button) const {
    // TB_GETITEMRECT takes a button index, not a command id, hence the conversion first.
    const auto index = ::SendMessageW(form_->toolBar, TB_COMMANDTOINDEX, static_cast<WPARAM>(button), 0);
    RECT place{};
    ::SendMessageW(form_->toolBar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&place));
    const LPARAM centre = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    ::SendMessageW(form_->toolBar, WM_MOUSEMOVE, 0, centre);
    ::SendMessageW(form_->toolBar, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::SendMessageW(form_->toolBar, WM_LBUTTONUP, 0, centre);
}

void Window::ClickHeader(int column) const {
    HWND header = reinterpret_cast<HWND>(::SendMessageW(Grid(), LVM_GETHEADER, 0, 0));
    RECT place{};
    ::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&place));
    // The centre of the item keeps the click away from the dividers at its edges.
    const LPARAM centre = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    ::SendMessageW(header, WM_MOUSEMOVE, 0, centre);
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ::SendMessageW(header, WM_LBUTTONUP, 0, centre);
}

HWND Window::FilterEdit() const {
    return form_->Filter->Edit();
}

// WM_SETTEXT replaces the whole text in one step rather than a keystroke at a time.
void Window::TypeFilter(const std::wstring& text) const {
    ::SendMessageW(FilterEdit(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Window::Key(HWND control, WPARAM key, bool ctrl, bool shift) const {
    BYTE saved[256] = {};
    ::GetKeyboardState(saved);
    BYTE held[256] = {};
    std::copy(std::begin(saved), std::end(saved), std::begin(held));
    held[VK_CONTROL] = ctrl ? 0x80 : 0;
    held[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(held);
    // F10 goes as a system key, the way the system delivers it, so a handler listening for
    // WM_SYSKEYDOWN sees it.
    const UINT down = key == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    ::SendMessageW(control, down, key, 1);
    ::SendMessageW(control, down == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    ::SetKeyboardState(saved);
}

std::wstring Window::StatusWindowText() const {
    return TextOf(form_->statusBar);
}

std::vector<std::wstring> Window::Column(int column) const {
    std::vector<std::wstring> texts;
    for (int row = 0; row < Rows(); ++row) texts.push_back(Cell(row, column));
    return texts;
}

void Window::Drop(const std::vector<std::filesystem::path>& files) const {
    // A DROPFILES header, then the wide names, each closed by a NUL, and one more NUL after the last.
    std::wstring names;
    // For { "C:/a.zuv" } this yields "C:\a.zuv", its NUL, then the closing NUL: 10 wide
    // characters, 20 bytes after the header.
    for (const auto& file : files) names += Native(file) + L'\0';
    names += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    // GHND zeroes the block, so the header's drop point and fNC stay zero.
    HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
    auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
    // pFiles is the offset of the names from the start of the header.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    names.copy(reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES)), names.size());
    ::GlobalUnlock(memory);
    // The window releases the handle, as it must for the shell's own drops.
    ::SendMessageW(handle_, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

void SettlePreview(const PreviewPane& pane) {
    // 2000 rounds of at most 5 ms sleep is about ten seconds; the loop ends as soon as the pane
    // has nothing pending.
    for (int round = 0; round < 2000 && pane.Pending(); ++round) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        if (pane.Pending()) ::Sleep(5);
    }
}

bool Window::Pump() const {
    bool quit = false;
    MSG message;
    // Handles only what is already queued and never waits; a WM_QUIT is noted and skipped so the
    // rest of the queue still runs.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return quit;
}

// owner_ is declared before thread_, so the thread id is already set when the watcher thread
// starts.
DialogAnswers::DialogAnswers() : owner_(::GetCurrentThreadId()), thread_([this] { Watch(); }) {}

DialogAnswers::~DialogAnswers() {
    // The watcher reads stop_ once per pass, so it ends within about one 20 ms sleep.
    stop_ = true;
    thread_.join();
}

DialogAnswers& DialogAnswers::Choose(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    answers_.push_back(Native(file));
    return *this;
}

DialogAnswers& DialogAnswers::Cancel() {
    std::lock_guard lock(mutex_);
    // An empty answer, which Answer turns into pressing Cancel.
    answers_.emplace_back();
    return *this;
}

DialogAnswers& DialogAnswers::PressInBoxes(int button) {
    std::lock_guard lock(mutex_);
    boxButton_ = button;
    return *this;
}

std::vector<SeenDialog> DialogAnswers::Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

std::vector<std::wstring> DialogAnswers::MessageTexts() const {
    std::vector<std::wstring> texts;
    for (const SeenDialog& dialog : Seen())
        if (!dialog.fileDialog) texts.push_back(dialog.text);
    return texts;
}

int DialogAnswers::FileDialogsSeen() const {
    int count = 0;
    for (const SeenDialog& dialog : Seen()) count += dialog.fileDialog ? 1 : 0;
    return count;
}

void DialogAnswers::Watch() {
    while (!stop_) {
        std::vector<HWND> windows;
        ::EnumThreadWindows(
            owner_,
            [](HWND window, LPARAM list) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows) {
            // "#32770" is the dialog class that both message boxes and file dialogs use; a hidden
            // one is left for a later pass, so it is answered only once it is shown.
            if (handled_.count(window) || ClassOf(window) != L"#32770" || !::IsWindowVisible(window)) continue;
            // handled_ is only touched on this thread, so it needs no lock.
            handled_.insert(window);
            Answer(window);
        }
        // A closed dialog's handle may come back for the next one.
        std::erase_if(handled_, [](HWND window) { return !::IsWindow(window); });
        ::Sleep(20);
    }
}

void DialogAnswers::Answer(HWND dialog) {
    SeenDialog seen;
    seen.title = TextOf(dialog);
    // The file dialog fills its controls while it comes up: wait for its file-name box.
    for (int wait = 0; wait < 10 && !FileNameBox(dialog) && !::GetDlgItem(dialog, MessageTextId); ++wait) ::Sleep(50);
    // A dialog that still has neither box after the 500 ms wait is treated as a message box.
    if (HWND nameBox = FileNameBox(dialog)) {
        seen.fileDialog = true;
        seen.fileName = TextOf(nameBox);
        wchar_t folder[MAX_PATH] = {};
        ::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
        seen.folder = folder;
        if (HWND types = ::GetDlgItem(dialog, cmb1)) {
            const auto chosen = ::SendMessageW(types, CB_GETCURSEL, 0, 0);
            wchar_t text[256] = {};
            // CB_GETLBTEXTLEN excludes the NUL, so a length below 256 fits the buffer; otherwise
            // fileType stays empty.
            if (chosen >= 0 && ::SendMessageW(types, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0) < 256)
                ::SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text));
            seen.fileType = text;
        }
        std::wstring answer;
        {
            std::lock_guard lock(mutex_);
            // Dialogs beyond the answers given get an empty answer and so are cancelled; the
            // record is kept either way.
            if (nextAnswer_ < answers_.size()) answer = answers_[nextAnswer_++];
            seen_.push_back(seen);
        }
        // Answers are posted, so the dialog's own modal loop on the test thread carries them out
        // while this thread goes on polling.
        if (answer.empty()) {
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
        ::SendMessageW(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answer.c_str()));
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
        return;
    }

    if (HWND text = ::GetDlgItem(dialog, MessageTextId)) seen.text = TextOf(text);
    // LoadIconW with no module returns the shared system icons, so comparing handles tells which
    // icon the box shows.
    HICON stop = ::LoadIconW(nullptr, IDI_ERROR);
    HICON warning = ::LoadIconW(nullptr, IDI_WARNING);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring kind = ClassOf(child);
        const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
        // Only visible buttons count; the default button is found by its BS_DEFPUSHBUTTON style.
        // Should a box hold several icon statics, the last one decides the icon.
        if (kind == L"Button" && ::IsWindowVisible(child)) {
            ++seen.buttons;
            if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) seen.defaultButton = ::GetDlgCtrlID(child);
        }
        if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
            const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
            seen.icon = icon == stop ? SeenDialog::Icon::Stop
                        : icon == warning ? SeenDialog::Icon::Warning
                        : icon ? SeenDialog::Icon::Other
                               : SeenDialog::Icon::None;
        }
    }
    int button = IDOK;
    {
        std::lock_guard lock(mutex_);
        seen_.push_back(seen);
        // Read under the lock because PressInBoxes may change it from the test thread at any time.
        button = boxButton_;
    }
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
}

MenuAnswers::MenuAnswers(std::wstring choice)
    : owner_(::GetCurrentThreadId()), choice_(std::move(choice)), thread_([this] { Watch(); }) {}

MenuAnswers::~MenuAnswers() {
    stop_ = true;
    thread_.join();
}

std::vector<std::vector<MenuAnswers::Item>> MenuAnswers::Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void MenuAnswers::Watch() {
    while (!stop_) {
        std::vector<HWND> windows;
        ::EnumThreadWindows(
            owner_,
            [](HWND window, LPARAM list) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows) {
            // "#32768" is the pop-up menu class.
            if (handled_.count(window) || ClassOf(window) != L"#32768" || !::IsWindowVisible(window)) continue;
            const auto menu = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
            // A menu window that does not yet report its menu is not marked handled, so the next
            // pass tries it again.
            if (!menu) continue;
            handled_.insert(window);
            std::vector<Item> items;
            int chosen = -1;
            for (int index = 0; index < ::GetMenuItemCount(menu); ++index) {
                wchar_t text[256] = {};
                ::GetMenuStringW(menu, static_cast<UINT>(index), text, 256, MF_BYPOSITION);
                const UINT state = ::GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION);
                items.push_back({text, !(state & (MF_GRAYED | MF_DISABLED))});
                // The first item whose text equals the choice wins.
                if (chosen < 0 && text == choice_) chosen = index;
            }
            {
                std::lock_guard lock(mutex_);
                seen_.push_back(items);
            }
            if (chosen < 0) {
                ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
                continue;
            }
            // One Down per position up to the chosen index: for index 2, three Downs, then Enter.
            for (int step = 0; step <= chosen; ++step) ::PostMessageW(window, WM_KEYDOWN, VK_DOWN, 1);
            ::PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
        }
        std::erase_if(handled_, [](HWND window) { return !::IsWindow(window); });
        ::Sleep(20);
    }
}

StatusWatch::StatusWatch(const Window& window, std::function<void()> duringFirst)
    : window_(window), duringFirst_(std::move(duringFirst)) {
    ::SetWindowSubclass(window_->statusBar, &StatusWatch::Subclass, 1, reinterpret_cast<DWORD_PTR>(this));
}

StatusWatch::~StatusWatch() {
    // The window may already be destroyed when the watch goes, in which case the subclass went
    // with it.
    if (::IsWindow(window_->statusBar)) ::RemoveWindowSubclass(window_->statusBar, &StatusWatch::Subclass, 1);
}

LRESULT CALLBACK StatusWatch::Subclass(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto* watch = reinterpret_cast<StatusWatch*>(self);
    if (message == ProbeMessage) {
        // Dispatched when the window next lets messages run: what a repaint would show now.
        const Window& window = watch->window_;
        Moment moment;
        moment.status = window.Status();
        moment.statusWindowText = window.StatusWindowText();
        moment.runShown = ::IsWindowVisible(window->Run->Stop()) != FALSE;
        moment.count = TextOf(window->Run->Count());
        moment.progress = static_cast<int>(::SendMessageW(window->Run->Progress(), PBM_GETPOS, 0, 0));
        moment.selectedRow = window.SelectedRow();
        moment.openEnabled = window.Enabled(OpenButtonId);
        moment.unpackEnabled = window.Enabled(UnpackButtonId);
        watch->moments_.push_back(moment);
        // Runs once, right after the first moment is recorded, still inside the window's message
        // processing.
        if (watch->moments_.size() == 1 && watch->duringFirst_) watch->duringFirst_();
        return 0;
    }
    const LRESULT result = ::DefSubclassProc(bar, message, wParam, lParam);
    if (message == SB_SETTEXTW) ::PostMessageW(bar, ProbeMessage, 0, 0);
    return result;
}

}  // namespace win32_test
