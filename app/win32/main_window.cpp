#include "app/win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/application_title.h"
#include "app/core/design_names.h"
#include "app/core/failure_text.h"
#include "app/core/window_keys.h"
#include "app/core/window_design.h"
#include "app/win32/file_drag.h"
#include "app/win32/file_type_facts.h"
#include "app/win32/grid_menu.h"
#include "app/win32/shell_calls.h"
#include "app/win32/text_cut.h"
#include "app/win32/text_conversion.h"
#include "app/win32/tool_bar.h"
#include "app/win32/window_hook.h"
#include "app/windows/tool_bar_pictures.h"
#include "zuv/common/scope_guard_internal.h"

namespace zuv::app {

namespace {

// The window class is named with the main window's design name.
const wchar_t* WindowClassName() {
    static const std::wstring name = Utf8ToWide(design_names::MainWindowClass);
    return name.c_str();
}
constexpr int DesignedLeft = design::WindowLeft;
constexpr int DesignedTop = design::WindowTop;
constexpr int DesignedWidth = design::WindowWidth;
constexpr int DesignedHeight = design::WindowHeight;
// "MS Sans Serif" with a character height of 11 pixels: 8 point at 96 pixels per inch.
constexpr int DesignFontHeight = design::FontPixels;

enum ControlId : int { ToolBarId = 1, GridId = 2, StatusBarId = 3, FilterId = 4, StopId = 5 };
constexpr int ShowFolderId = 6;

// A close that the core carried out once an unpack had ended. The unpack may have been started from
// inside the tool bar's own click handling, so the window is destroyed once that has returned.
constexpr UINT WM_CLOSEKEPT = WM_APP + 1;
// The command line is handed to the core once the window shows.
constexpr UINT WM_STARTCOMMANDLINE = WM_APP + 2;
// Posted by GridChanged: once the core has moved the grid's current row to its entry, if it did, the
// core (and the preview that follows it) learns the row the grid ends on.
constexpr UINT WM_GRIDSETTLED = WM_APP + 3;

// The grid's selection changed: told to the core once the notifications of one gesture are over
// (Ctrl+A on a virtual list may notify for every row).
constexpr UINT WM_SELECTIONCHANGED = WM_APP + 10;

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(instance, WindowClassName(), &existing)) return;

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = WindowClassName();
    windowClass.hIcon = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                        ::GetSystemMetrics(SM_CYICON), LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                          ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (!::RegisterClassExW(&windowClass)) throw std::runtime_error("Cannot register the main window's class");
}

HFONT MakeDesignFont(const DpiScale& scale) {
    HFONT font = ::CreateFontW(-scale(DesignFontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               L"MS Sans Serif");
    if (!font) throw std::runtime_error("Cannot create the window's font");
    return font;
}

// The system's status-bar font, as the user set it for status bars of every program.
HFONT MakeStatusFont(const DpiScale& scale) {
    const NONCLIENTMETRICSW metrics = scale.NonClientMetrics();
    HFONT font = ::CreateFontIndirectW(&metrics.lfStatusFont);
    if (!font) throw std::runtime_error("Cannot create the status bar's font");
    return font;
}

// A filter "description|pattern" as the common dialogs take it: each part ended by a NUL.
std::wstring DialogFilter(std::string_view filter) {
    std::wstring wide = Utf8ToWide(filter);
    std::replace(wide.begin(), wide.end(), L'|', L'\0');
    wide.push_back(L'\0');
    return wide;
}

}  // namespace

MainWindow::MainWindow()
    : pictures({IDI_FOLDER_PLUS, IDI_FOLDER_MINUS, IDI_TRAY_RAYS}, PictureSize),
      disabledPictures({IDI_FOLDER_PLUS_GREY, IDI_FOLDER_MINUS_GREY, IDI_TRAY_RAYS_GREY}, PictureSize),
      packageDialog(DialogFilter(design::PackageDialogFilter),
                  OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLESIZING),
      destinationDialog(std::wstring(),
                  OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING | OFN_DONTADDTORECENT,
                  Utf8ToWide(design::DestinationDialogFileName)),
      core_(*this) {
    // OLE drags a file out of the grid; the thread keeps the apartment the dialogs need.
    oleStarted_ = SUCCEEDED(::OleInitialize(nullptr));
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    RegisterWindowClass(instance, &MainWindow::WindowProcedure);
    const std::wstring caption = Utf8ToWide(ApplicationTitle);
    // The designed position and outer size at 96 pixels per inch; then at the DPI of the window's monitor.
    ::CreateWindowExW(0, WindowClassName(), caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, DesignedLeft,
                      DesignedTop, DesignedWidth, DesignedHeight, nullptr, nullptr, instance, this);
    if (!handle_) throw std::runtime_error("Cannot create the main window");
    scale_ = DpiScale::OfWindow(handle_);
    PlaceAtDesign();
    MakeFonts();
    LoadWindowIcons();
    if (pictures.Size() != scale_(PictureSize)) {
        pictures.Load(scale_(PictureSize));
        disabledPictures.Load(scale_(PictureSize));
    }
    BuildDesign();
    // A failure of the creation handler is shown like any other; the window opens all the same.
    core_.RunCommand([this] { OnCreated(); });
}

MainWindow::~MainWindow() {
    if (handle_ && ::IsWindow(handle_)) {
        ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        ::DestroyWindow(handle_);
    }
    if (oleStarted_) ::OleUninitialize();
}

void MainWindow::PlaceAtDesign() {
    RECT place{scale_(DesignedLeft), scale_(DesignedTop), 0, 0};
    place.right = place.left + scale_(DesignedWidth);
    place.bottom = place.top + scale_(DesignedHeight);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &monitor)) {
        // Left and up as far as the work area's far edges ask, never past its near ones: the window's
        // size stays the design's.
        const RECT& work = monitor.rcWork;
        const LONG left = std::max(work.left, std::min(place.left, work.right - (place.right - place.left)));
        const LONG top = std::max(work.top, std::min(place.top, work.bottom - (place.bottom - place.top)));
        ::OffsetRect(&place, left - place.left, top - place.top);
    }
    ::SetWindowPos(handle_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::MakeFonts() {
    designFont_.reset(MakeDesignFont(scale_));
    statusFont_.reset(MakeStatusFont(scale_));
}

void MainWindow::LoadWindowIcons() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Each from the program icon's picture that fits the size, not shared, so that it keeps that size.
    const auto load = [&](int width, int height) {
        return static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
    };
    HICON big = load(scale_.Metric(SM_CXICON), scale_.Metric(SM_CYICON));
    HICON small = load(scale_.Metric(SM_CXSMICON), scale_.Metric(SM_CYSMICON));
    if (!big || !small) {
        if (big) ::DestroyIcon(big);
        if (small) ::DestroyIcon(small);
        throw std::runtime_error("Cannot load the window's icon");
    }
    ::SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // The icons the window showed before go once it shows the new ones.
    bigIcon_.reset(big);
    smallIcon_.reset(small);
}

void MainWindow::Rescale(const DpiScale& scale) {
    if (scale == scale_) return;
    // The columns the user dragged keep what they showed.
    columnFit_->NoteDrags();
    core_.PixelsScaled(static_cast<int>(scale.Dpi()), static_cast<int>(scale_.Dpi()));
    scale_ = scale;
    // The controls are given the new fonts before the old ones go.
    auto designFont = std::move(designFont_);
    auto statusFont = std::move(statusFont_);
    MakeFonts();
    LoadWindowIcons();
    // The bar is given the new lists before it draws again.
    pictures.Load(scale_(PictureSize));
    disabledPictures.Load(scale_(PictureSize));
    SizeToolBar(toolBar, designFont_.get(), scale_, pictures, disabledPictures);
    Filter->Rescale(designFont_.get(), scale_);
    Folders->Rescale(designFont_.get(), scale_);
    grid->Rescale(designFont_.get(), scale_);
    previewPane.Rescale(designFont_.get(), scale_);
    ::SendMessageW(statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_.get()), TRUE);
    Run->Rescale(statusFont_.get(), scale_);
    ShowFolderOffer->Rescale(statusFont_.get(), scale_);
    // The status text is cut again to its new room, and every column fits its values in the new font.
    statusShown_.clear();
    LayOut();
}

void MainWindow::BuildDesign() {
    toolBar = MakeToolBar(handle_, ToolBarId, designFont_.get(), scale_, pictures, disabledPictures);
    grid = std::make_unique<StringGrid>(handle_, GridId, designFont_.get(), scale_, core_.Cells());
    previewPane.Create(handle_, designFont_.get(), scale_);
    statusBar = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                   handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(StatusBarId)),
                                   ::GetModuleHandleW(nullptr), nullptr);
    if (!statusBar) throw std::runtime_error("Cannot create the status bar");
    ::SendMessageW(statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_.get()), FALSE);
    ::SendMessageW(statusBar, SB_SIMPLE, TRUE, 0);
    Filter = std::make_unique<FilterBox>(toolBar, FilterId, designFont_.get(), scale_);
    Run = std::make_unique<RunStatus>(statusBar, handle_, StopId, statusFont_.get(), scale_);
    ShowFolderOffer = std::make_unique<ShowFolderButton>(statusBar, handle_, ShowFolderId, statusFont_.get(), scale_);
    Folders = std::make_unique<FolderBarWindow>(handle_, toolBar, designFont_.get(), scale_);
    for (HWND control : {grid->Handle(), Filter->Edit(), Run->Stop(), Folders->PathEdit(), previewPane.text}) {
        WatchMessages(control, this, [this, control](UINT message, WPARAM wParam, LPARAM, const std::function<LRESULT()>& next) {
            return Shortcuts(control, message, wParam, next);
        });
    }
    focused_ = grid->Handle();
    columnFit_ = std::make_unique<ColumnFit>(*grid, core_);
    LayOut();
}

void MainWindow::OnCreated() {
    ::DragAcceptFiles(handle_, TRUE);
    core_.WindowCreated();
    columnFit_->Apply();
    core_.AttachPreview(&previewPane.Core());
}

void MainWindow::Show(int showCommand) {
    ::ShowWindow(handle_, showCommand);
    ::UpdateWindow(handle_);
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return ::DefWindowProcW(window, message, wParam, lParam);
    // An exception must not unwind through the system's code that called this procedure: a failure
    // of the face itself is shown like a command's.
    try {
        return form->HandleMessage(message, wParam, lParam);
    } catch (const std::exception& failure) {
        form->ShowFailureBox(FailureText(failure.what()));
        return 0;
    }
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            LayOut();
            return 0;
        case WM_DPICHANGED: {
            // The window moved to a monitor of another DPI, or the monitor's changed: the system
            // suggests the place and size that keep the window as it looked.
            const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
            Rescale(DpiScale(HIWORD(wParam)));
            ::SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                           suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_ACTIVATE:
            // The focus comes back to the control that had it, the grid at first.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(handle_, focus)) focused_ = focus;
            } else if (focused_) {
                ::SetFocus(::IsWindowVisible(focused_) ? focused_ : grid->Handle());
            }
            return 0;
        case WM_SETFOCUS:
            if (focused_) ::SetFocus(::IsWindowVisible(focused_) ? focused_ : grid->Handle());
            return 0;
        case WM_COMMAND:
            if (Filter && reinterpret_cast<HWND>(lParam) == Filter->Edit()) {
                if (HIWORD(wParam) == EN_CHANGE && !settingFilter_) core_.FilterChanged(WideToUtf8(Filter->Text()));
                return 0;
            }
            if (ShowFolderOffer && reinterpret_cast<HWND>(lParam) == ShowFolderOffer->Handle()) {
                if (HIWORD(wParam) == BN_CLICKED) core_.ShowFolderClicked();
                return 0;
            }
            if (Folders && FolderCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam))) return 0;
            if (Run && reinterpret_cast<HWND>(lParam) == Run->Stop()) {
                if (HIWORD(wParam) == BN_CLICKED) core_.StopClicked();
                return 0;
            }
            if (reinterpret_cast<HWND>(lParam) == toolBar) {
                if (LOWORD(wParam) == OpenButtonId) core_.OpenClicked();
                if (LOWORD(wParam) == UnpackButtonId) core_.UnpackClicked();
                return 0;
            }
            break;
        case WM_NOTIFY:
            if (grid) {
                const auto& notification = *reinterpret_cast<const NMHDR*>(lParam);
                if (const auto result = GridNotify(notification)) return *result;
                if (const auto result = grid->Notify(notification)) return *result;
            }
            break;
        case WM_CONTEXTMENU:
            if (grid && reinterpret_cast<HWND>(wParam) == grid->Handle()) {
                ShowContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                return 0;
            }
            break;
        case WM_STARTCOMMANDLINE:
            core_.Start(arguments_);
            return 0;
        case WM_SELECTIONCHANGED:
            TellSelection();
            return 0;
        case WM_DROPFILES:
            OnFilesDropped(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_CLOSE:
            if (core_.CloseRequested()) ::DestroyWindow(handle_);
            return 0;
        case WM_GRIDSETTLED:
            GridSettled();
            return 0;
        case WM_CLOSEKEPT:
            ::DestroyWindow(handle_);
            return 0;
        case WM_DESTROY:
            // The files taken out to be opened or dragged go with the window.
            core_.WindowClosed();
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

void MainWindow::LayOut() {
    // The window tells its size while it is created, before it has its controls.
    if (!grid) return;
    RECT client{};
    ::GetClientRect(handle_, &client);
    const int width = client.right - client.left;
    // The status bar places itself along the bottom edge when told of a new size.
    ::SendMessageW(statusBar, WM_SIZE, 0, 0);
    RECT status{};
    ::GetWindowRect(statusBar, &status);
    const int statusHeight = status.bottom - status.top;
    const int toolBarHeight = scale_(ToolBarHeight);
    ::MoveWindow(toolBar, 0, 0, width, toolBarHeight, TRUE);
    Filter->Place();
    // The folder view's path bar, while shown, between the tool bar and the grid.
    RECT filter{};
    ::GetWindowRect(Filter->Edit(), &filter);
    ::MapWindowPoints(HWND_DESKTOP, toolBar, reinterpret_cast<POINT*>(&filter), 2);
    const int gridTop = toolBarHeight + Folders->Place(filter.right, toolBarHeight, width);
    const int gridHeight = client.bottom - gridTop - statusHeight;
    // Between the bars, the preview takes its part on the right while shown; the grid has the rest.
    const RECT gridPlace = previewPane.Layout(RECT{0, gridTop, width, gridTop + (gridHeight > 0 ? gridHeight : 0)});
    ::MoveWindow(grid->Handle(), gridPlace.left, gridPlace.top, gridPlace.right - gridPlace.left, gridPlace.bottom - gridPlace.top, TRUE);
    // The name column follows the grid's width; the status text, the bar's.
    if (columnFit_) columnFit_->Apply();
    ShowStatusCut();
}

void MainWindow::OnFilesDropped(HDROP drop) {
    std::wstring name;
    {
        // The drop handle is given back to the shell however its reading ends.
        const zuv::ScopeGuard finishDrop([drop] { ::DragFinish(drop); });
        // The whole path of the first file, however long.
        const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
        name.assign(length, L'\0');
        if (length > 0) ::DragQueryFileW(drop, 0, name.data(), length + 1);
    }
    core_.FilesDropped(std::filesystem::path(name));
}

std::optional<std::filesystem::path> MainWindow::ShowOpenDialog(Dialog dialog) {
    return (dialog == Dialog::Package ? packageDialog : destinationDialog).Execute(handle_);
}

void MainWindow::ShowFailureBox(const std::string& text) {
    // A drag or a pressed button that the failure interrupted is abandoned.
    if (HWND capture = ::GetCapture()) {
        ::SendMessageW(capture, WM_CANCELMODE, 0, 0);
        ::ReleaseCapture();
    }
    const std::wstring wide = Utf8ToWide(text);
    const std::wstring caption = Utf8ToWide(ApplicationTitle);
    // The box is the one report of a failure: when the system cannot show it, nothing can.
    ::MessageBoxW(handle_, wide.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
}

void MainWindow::ShowSkippedNamesBox(const SkippedNamesNotice& notice) {
    // A message box has no details pane: the text itself tells how many names it does not list.
    const std::wstring wide = Utf8ToWide(notice.text);
    const std::wstring caption = Utf8ToWide(ApplicationTitle);
    if (!::MessageBoxW(handle_, wide.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING))
        throw std::runtime_error("Cannot show the names that were not written");
}

void MainWindow::SetStatusText(const std::string& text) {
    statusText_ = text;
    // Every text the core sets is shown, the same one again included.
    statusShown_.clear();
    ShowStatusCut();
}

void MainWindow::ShowStatusCut() {
    if (!Run) return;
    // The simple part shows the text while no run goes on, the first part during a run, and the bar's
    // window text is what a screen reader reads: each holds the text cut to its part, so that Stop and
    // the count stay whole. During a run only the first part takes the text (wine repaints the whole bar
    // for the hidden simple one, on every frame of an unpack); the core sets the idle text once the
    // run's controls have gone, into the simple part shown again.
    std::wstring shown = CutToWidth(statusBar, statusFont_.get(), statusText_, Run->TextRoom());
    // A new room that leaves the text as it was shows nothing new.
    if (shown == statusShown_ && !statusShown_.empty()) return;
    statusShown_ = shown;
    ::SendMessageW(statusBar, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    ::SendMessageW(statusBar, SB_SETTEXTW, Run->Shown() ? 0 : SB_SIMPLEID, reinterpret_cast<LPARAM>(shown.c_str()));
}

void MainWindow::SetWindowTitle(const std::string& title) {
    ::SetWindowTextW(handle_, Utf8ToWide(title).c_str());
}

void MainWindow::SetCommandStates(bool openEnabled, bool unpackEnabled) {
    ::SendMessageW(toolBar, TB_ENABLEBUTTON, OpenButtonId, MAKELPARAM(openEnabled ? TRUE : FALSE, 0));
    ::SendMessageW(toolBar, TB_ENABLEBUTTON, UnpackButtonId, MAKELPARAM(unpackEnabled ? TRUE : FALSE, 0));
}

void MainWindow::GridChanging() {
    // The control reads the cells as it draws; nothing is drawn until they are complete.
    grid->SetRedraw(false);
}

void MainWindow::GridChanged() {
    grid->SetRedraw(true);
    grid->Refresh();
    // Each number column fits the listing's widest value.
    columnFit_->Apply();
    ::PostMessageW(handle_, WM_GRIDSETTLED, 0, 0);
}

void MainWindow::GridSettled() {
    const int selected = ListView_GetNextItem(grid->Handle(), -1, LVNI_SELECTED);
    // A row the filter hid leaves none current: the first row becomes it, as a new listing's does.
    if (selected < 0 && core_.Cells().Rows() > 0) grid->SelectRow(0);
    else if (selected >= 0) core_.CurrentRowChanged(selected);
}

void MainWindow::SelectRow(std::int32_t row) {
    grid->SelectRow(row);
}

void MainWindow::ProcessMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit belongs to the main loop, which must still see it.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void MainWindow::CloseWindow() {
    ::PostMessageW(handle_, WM_CLOSEKEPT, 0, 0);
}

LRESULT MainWindow::Shortcuts(HWND control, UINT message, WPARAM wParam, const std::function<LRESULT()>& next) {
    // Only keys and their characters are shortcuts; the key state is asked for no other message (each
    // question is a round trip to wine's server, and the grid has many messages on every frame).
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN && message != WM_CHAR && message != WM_SYSCHAR) return next();
    try {
        if (Shortcut(control, message, wParam)) return 0;
    } catch (const std::exception& failure) {
        ShowFailureBox(FailureText(failure.what()));
        return 0;
    }
    return next();
}

bool MainWindow::KeyCommand(HWND control, UINT message, WPARAM key) {
    const bool controlDown = ::GetKeyState(VK_CONTROL) < 0;
    const bool altDown = ::GetKeyState(VK_MENU) < 0;
    for (const KeyBinding& binding : KeyBindings) {
        if (binding.onGrid && control != grid->Handle()) continue;
        const WPARAM virtualKey = binding.key == Key::O    ? 'O'
                                  : binding.key == Key::U  ? 'U'
                                  : binding.key == Key::F5 ? VK_F5
                                                           : VK_RETURN;
        // Alt comes with the system's key messages.
        const bool alt = binding.modifier == KeyModifier::Alt;
        if (key != virtualKey || message != (alt ? WM_SYSKEYDOWN : WM_KEYDOWN)) continue;
        if ((binding.modifier == KeyModifier::Ctrl) != controlDown || alt != altDown) continue;
        core_.KeyCommandPressed(binding.command, CurrentRow());
        return true;
    }
    return false;
}

bool MainWindow::Shortcut(HWND control, UINT message, WPARAM key) {
    if (FolderKey(control, message, key)) return true;
    if (KeyCommand(control, message, key)) return true;
    // The characters of the key map's keys would only beep: Ctrl+O, Ctrl+U, Alt+O, Alt+U, Enter on the grid.
    if ((message == WM_CHAR && (key == 0x0F || key == 0x15 || (key == L'\r' && control == grid->Handle()))) ||
        (message == WM_SYSCHAR && (key == L'o' || key == L'O' || key == L'u' || key == L'U')))
        return true;
    const bool controlDown = ::GetKeyState(VK_CONTROL) < 0;
    // Shift+F10 comes as a system key, F10 being the menu bar's.
    if (message == WM_SYSKEYDOWN && key == VK_F10 && ::GetKeyState(VK_SHIFT) < 0 && control == grid->Handle()) {
        ShowContextMenu(POINT{-1, -1});
        return true;
    }
    if (message == WM_KEYDOWN) {
        if (key == 'F' && controlDown) {
            Filter->Focus();
            return true;
        }
        if (key == 'A' && controlDown && control == grid->Handle()) {
            grid->SelectAll();
            return true;
        }
        if (key == VK_ESCAPE) {
            core_.EscapePressed();
            return true;
        }
        // F3 anywhere, and Space on the grid, show or hide the preview of the current row.
        if ((key == VK_F3 || (key == VK_SPACE && control == grid->Handle())) && !controlDown) {
            core_.PreviewToggled();
            return true;
        }
        if (key == VK_APPS || (key == VK_F10 && ::GetKeyState(VK_SHIFT) < 0)) {
            ShowContextMenu(POINT{-1, -1});
            return true;
        }
        // Enter in the filter box takes the typed filter to the grid, to browse what it keeps.
        if (key == VK_RETURN && control == Filter->Edit()) {
            ::SetFocus(grid->Handle());
            return true;
        }
        if (key == VK_TAB && !controlDown) {
            FocusNext(control, ::GetKeyState(VK_SHIFT) < 0);
            return true;
        }
    }
    // The characters of those keys would only make the edit box beep.
    if (message == WM_CHAR && (key == 0x1B || key == 0x06 || key == L'\t' || (key == L'\r' && control == Filter->Edit()) ||
                               ((key == L' ' || key == 0x01) && control == grid->Handle())))
        return true;
    return false;
}

void MainWindow::FocusNext(HWND control, bool backwards) {
    // The filter after the tool bar, the grid, the preview while it shows, and Stop during a run.
    std::vector<HWND> order = {Filter->Edit(), grid->Handle()};
    if (::IsWindowVisible(previewPane.Handle())) order.push_back(previewPane.text);
    if (::IsWindowVisible(Run->Stop())) order.push_back(Run->Stop());
    const auto at = std::find(order.begin(), order.end(), control);
    const std::size_t index = at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin());
    const std::size_t next = (index + (backwards ? order.size() - 1 : 1)) % order.size();
    if (order[next] == Filter->Edit()) {
        Filter->Focus();
    } else {
        ::SetFocus(order[next]);
    }
}

std::optional<LRESULT> MainWindow::GridNotify(const NMHDR& notification) {
    if (notification.hwndFrom != grid->Handle()) return std::nullopt;
    switch (notification.code) {
        case LVN_COLUMNCLICK:
            core_.HeaderClicked(reinterpret_cast<const NMLISTVIEW&>(notification).iSubItem);
            return 0;
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(notification);
            if (!(change.uChanged & LVIF_STATE)) return 0;
            // The focused row is the current one; the selected rows may be more.
            if (change.iItem >= 0 && (change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED))
                core_.CurrentRowChanged(change.iItem);
            if ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) SelectionChanging();
            return 0;
        }
        case LVN_ODSTATECHANGED:  // Shift-click and Shift+arrows over the rows of a virtual list
            SelectionChanging();
            return 0;
        case NM_DBLCLK: {
            const int row = reinterpret_cast<const NMITEMACTIVATE&>(notification).iItem;
            if (row >= 0) core_.FolderRowActivated(row);
            return 0;
        }
        case LVN_BEGINDRAG: {
            const std::int32_t row = reinterpret_cast<const NMLISTVIEW&>(notification).iItem;
            if (row < 0) return 0;
            TellSelection();
            core_.RunCommand([this, row] {
                const std::vector<std::filesystem::path> files = core_.DragOutFiles(row);
                if (!files.empty()) DragFilesOut(handle_, files);
            });
            return 0;
        }
        default:
            return std::nullopt;
    }
}

std::int32_t MainWindow::CurrentRow() const {
    return static_cast<std::int32_t>(
        ::SendMessageW(grid->Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void MainWindow::SelectionChanging() {
    if (selectionStale_) return;
    selectionStale_ = true;
    ::PostMessageW(handle_, WM_SELECTIONCHANGED, 0, 0);
}

void MainWindow::TellSelection() {
    if (!selectionStale_) return;
    selectionStale_ = false;
    core_.SelectionChanged(grid->SelectedRows());
}

void MainWindow::ShowContextMenu(POINT place) {
    TellSelection();
    const std::int32_t row = CurrentRow();
    const std::vector<ContextMenuItem> items = core_.ContextMenu(row);
    if (items.empty()) return;
    HWND gridWindow = grid->Handle();
    if (place.x == -1 && place.y == -1) {
        // From the keyboard: below the current row's name, or at the grid's corner without one.
        RECT cell{};
        cell.left = LVIR_LABEL;
        if (row < 0 || !::SendMessageW(gridWindow, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)))
            cell = RECT{};
        place = POINT{cell.left + scale_(StringGrid::NumberColumnWidth), cell.bottom};
        ::ClientToScreen(gridWindow, &place);
    }
    if (const std::optional<MenuCommand> command = ShowGridMenu(handle_, items, place)) {
        core_.ContextMenuChosen(*command, row);
    }
}

void MainWindow::ShowRunProgress(const RunProgress& progress) {
    const bool changed = Run->Shown() != progress.running;
    Run->Show(progress.running);
    if (progress.running) {
        Run->SetCount(progress.counterText);
        Run->SetPermille(progress.permille);
    }
    // The text's part changes with the run's parts.
    if (changed) ShowStatusCut();
}

void MainWindow::ShowSortOrder(int column, bool descending) {
    grid->ShowSortMark(column, descending);
}

void MainWindow::SetFilterText(const std::string& text) {
    settingFilter_ = true;
    const zuv::ScopeGuard endSetting([this] { settingFilter_ = false; });
    ::SetWindowTextW(Filter->Edit(), Utf8ToWide(text).c_str());
}

void MainWindow::CopyToClipboard(const std::string& text) {
    CopyTextToClipboard(handle_, Utf8ToWide(text));
}

void MainWindow::OpenWithSystemApplication(const std::filesystem::path& file) {
    OpenWithShell(handle_, file);
}

void MainWindow::OfferShowFolder(bool shown) {
    ShowFolderOffer->Show(shown);
}

void MainWindow::ShowFolder(const std::filesystem::path& folder) {
    ExploreWithShell(handle_, folder);
}

FileTypeFacts MainWindow::TypeFactsOf(const std::filesystem::path& file) { return AssociationTypeFacts(file); }

bool MainWindow::AskRiskQuestion(const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    const std::wstring caption = Utf8ToWide(ApplicationTitle);
    // No is the default answer: Enter takes it, and so do Esc and closing the box.
    const int answer = ::MessageBoxW(handle_, wide.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (!answer) throw std::runtime_error("Cannot ask before opening the file");
    return answer == IDYES;
}

void MainWindow::ShowFolderBar(const FolderBar& bar) {
    Folders->Show(bar);
    LayOut();
}

bool MainWindow::FolderCommand(HWND control, WORD notification) {
    switch (Folders->CommandFrom(control, notification)) {
        case FolderBarWindow::Gesture::None: return false;
        case FolderBarWindow::Gesture::Toggle: core_.FoldersToggled(Folders->ToggleDown()); break;
        case FolderBarWindow::Gesture::Up: core_.FolderUpPressed(); break;
        case FolderBarWindow::Gesture::Scope: core_.FilterScopeChanged(Folders->Scope()); break;
    }
    // A click leaves the keyboard with the grid.
    if (control != Folders->PathEdit()) ::SetFocus(grid->Handle());
    return true;
}

bool MainWindow::FolderKey(HWND control, UINT message, WPARAM key) {
    const bool onGrid = control == grid->Handle();
    // Alt+Up comes as a system key.
    if (message == WM_SYSKEYDOWN && key == VK_UP && onGrid) {
        core_.FolderUpPressed();
        return true;
    }
    if (message == WM_KEYDOWN && onGrid && key == VK_BACK) {
        core_.FolderUpPressed();
        return true;
    }
    if (message == WM_KEYDOWN && onGrid && key == VK_RETURN) {
        core_.FolderRowActivated(CurrentRow());
        return true;
    }
    if (message == WM_KEYDOWN && control == Folders->PathEdit() && key == VK_RETURN) {
        core_.FolderPathEntered(Folders->PathText());
        ::SetFocus(grid->Handle());
        return true;
    }
    // Their characters would only beep.
    return message == WM_CHAR && ((onGrid && (key == L'\r' || key == L'\b')) ||
                                  (control == Folders->PathEdit() && key == L'\r'));
}

void MainWindow::StartWith(std::vector<std::filesystem::path> arguments) {
    arguments_ = std::move(arguments);
    ::PostMessageW(handle_, WM_STARTCOMMANDLINE, 0, 0);
}

}  // namespace zuv::app
