// Drives the real Win32 main window from a test, through the messages the system would send: a fresh
// window per test, clicks at the tool bar buttons' places, drops as the shell builds them, the grid and
// the status bar read back from the controls, and the modal dialogs answered from a second thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/win32/main_window.h"

using namespace zuv::app;

namespace win32_test {

// Lets the messages in (the pane's timers, its worker's results) until `pane` has drawn the preview it
// was asked for, or ten seconds have passed.
void SettlePreview(const PreviewPane& pane);

// A shown main window over a fresh program state.
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    MainWindow* operator->() const { return form_; }
    HWND Handle() const { return handle_; }
    HWND Grid() const;

    int Rows() const;
    std::wstring Cell(int row, int column) const;
    std::vector<std::wstring> Row(int row) const;
    std::wstring Header(int column) const;
    int ColumnWidth(int column) const;
    std::wstring Status() const;
    // The selected body row, -1 for none.
    int SelectedRow() const;
    bool Enabled(int button) const;

    // A press and release of the left mouse button at the centre of tool bar button `button`.
    void Click(int button) const;
    // A press and release of the left mouse button at the centre of header item `column`.
    void ClickHeader(int column) const;
    // The filter box, and typing `text` into it in place of its text (as a paste would).
    HWND FilterEdit() const;
    void TypeFilter(const std::wstring& text) const;
    // A press and release of `key` at `control`, with Ctrl and Shift held as asked.
    void Key(HWND control, WPARAM key, bool ctrl = false, bool shift = false) const;
    // The status bar's window text, what a screen reader reads of it.
    std::wstring StatusWindowText() const;
    // All body rows' texts of `column`.
    std::vector<std::wstring> Column(int column) const;
    // A WM_DROPFILES of `files`, in order, built as the shell builds it.
    void Drop(const std::vector<std::filesystem::path>& files) const;
    // Handles the messages that wait; true when the quit message was among them.
    bool Pump() const;

private:
    MainWindow* form_;
    HWND handle_;
};

// A modal window of the test's thread that came up while the answers were active.
struct SeenDialog {
    enum class Icon { None, Stop, Warning, Other };
    bool fileDialog = false;
    std::wstring title;
    std::wstring text;       // a message box's text
    std::wstring fileName;   // a file dialog's file-name box when it came up
    std::wstring folder;     // the folder a file dialog came up in
    std::wstring fileType;   // a file dialog's chosen entry in its list of file types
    Icon icon = Icon::None;  // a message box's icon
    int buttons = 0;         // a message box's push buttons
    int defaultButton = 0;   // a message box's default push button (IDOK, IDNO, ...)
};

// Answers the test thread's dialogs as they come up: file dialogs in the order of the answers given
// (one beyond them is cancelled), every message box with OK. Records all of them.
class DialogAnswers {
public:
    DialogAnswers();
    ~DialogAnswers();
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    DialogAnswers& Choose(const std::filesystem::path& file);
    DialogAnswers& Cancel();
    // Message boxes are answered with `button` (IDYES, IDNO, ...) from now on instead of OK.
    DialogAnswers& PressInBoxes(int button);

    std::vector<SeenDialog> Seen() const;
    std::vector<std::wstring> MessageTexts() const;
    int FileDialogsSeen() const;

private:
    void Watch();
    void Answer(HWND dialog);

    DWORD owner_;
    mutable std::mutex mutex_;
    std::vector<std::wstring> answers_;  // an empty entry cancels
    std::size_t nextAnswer_ = 0;
    int boxButton_ = IDOK;
    std::vector<SeenDialog> seen_;
    std::set<HWND> handled_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Answers the test thread's pop-up menus: each is read, then the item with the text given is chosen with
// the arrow keys and Enter, as a user would (an empty text closes the menu with Esc).
class MenuAnswers {
public:
    explicit MenuAnswers(std::wstring choice);
    ~MenuAnswers();
    MenuAnswers(const MenuAnswers&) = delete;
    MenuAnswers& operator=(const MenuAnswers&) = delete;

    struct Item {
        std::wstring text;
        bool enabled = true;
        bool operator==(const Item&) const = default;
    };
    // The items of each menu that came up, in order.
    std::vector<std::vector<Item>> Seen() const;

private:
    void Watch();

    DWORD owner_;
    std::wstring choice_;
    mutable std::mutex mutex_;
    std::vector<std::vector<Item>> seen_;
    std::set<HWND> handled_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What the window showed at each moment it let messages run after its status text had changed:
// during an unpack, once per file with data, and once more after the unpack when the test pumps.
struct Moment {
    std::wstring status;
    std::wstring statusWindowText;
    bool runShown = false;      // the count, the progress bar and "Stop" are visible
    std::wstring count;         // the text beside the name
    int progress = -1;          // the progress bar's position, of 1000
    int selectedRow = -1;
    bool openEnabled = false;
    bool unpackEnabled = false;
};

class StatusWatch {
public:
    // `duringFirst` runs at the first moment, inside the window's own message processing.
    explicit StatusWatch(const Window& window, std::function<void()> duringFirst = {});
    ~StatusWatch();
    StatusWatch(const StatusWatch&) = delete;
    StatusWatch& operator=(const StatusWatch&) = delete;

    const std::vector<Moment>& Moments() const { return moments_; }

private:
    static LRESULT CALLBACK Subclass(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);

    const Window& window_;
    std::function<void()> duringFirst_;
    std::vector<Moment> moments_;
};

// The path as the system's dialogs and drops give it: backslashes.
std::wstring Native(const std::filesystem::path& path);

// The screen's pixels per inch the window is expected at: 96, or the ZUV_TEST_DPI that the test which
// runs the design's tests again at another DPI sets for them; and a design size at that DPI.
UINT ExpectedDpi();
int Scaled(int designPixels);

}  // namespace win32_test
