// The main window "ZUV Unpacker" on Win32: the controls of the window's design over the window core,
// which decides what they show. The window forwards clicks, drops and close requests to the core.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "app/core/window_core.h"
#include "app/core/window_face.h"
#include "app/win32/column_fit.h"
#include "app/win32/dpi_scale.h"
#include "app/win32/filter_box.h"
#include "app/win32/folder_bar.h"
#include "app/win32/image_list.h"
#include "app/win32/open_file_dialog.h"
#include "app/win32/preview_pane.h"
#include "app/win32/run_status.h"
#include "app/win32/show_folder_button.h"
#include "app/win32/string_grid.h"

namespace zuv::app {

class MainWindow final : public WindowFace {
public:
    // Builds the window at its designed position and size, hidden, and runs OnCreated.
    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows the window as the program was asked to start it (SW_ values).
    void Show(int showCommand);

    HWND Handle() const { return handle_; }
    const WindowCore& Core() const { return core_; }
    // The pixels per inch the window's sizes are at now.
    const DpiScale& Scale() const { return scale_; }

    // The design's components, in its order.
    ImageList pictures;
    ImageList disabledPictures;
    OpenFileDialog packageDialog;
    HWND statusBar = nullptr;
    HWND toolBar = nullptr;  // its buttons are OpenButtonId, SeparatorId and UnpackButtonId of tool_bar.h
    std::unique_ptr<StringGrid> grid;
    OpenFileDialog destinationDialog;
    // The controls the browser adds: the filter box in the tool bar, and in the status bar, while a
    // run goes on, its count, progress bar and "Stop" button.
    std::unique_ptr<FilterBox> Filter;
    std::unique_ptr<RunStatus> Run;
    // After a complete unpack, in the status bar: shows its folder in Explorer.
    std::unique_ptr<ShowFolderButton> ShowFolderOffer;
    // The folder view's toggle after the filter box, and its path bar below the tool bar.
    std::unique_ptr<FolderBarWindow> Folders;
    // The preview of the current row, right of the grid while shown (F3).
    PreviewPaneWindow previewPane;

    // Makes the window a drop target, then lets the core write the grid's header row and set the
    // status text and the buttons.
    void OnCreated();

    // WindowFace
    std::optional<std::filesystem::path> ShowOpenDialog(Dialog dialog) override;
    void ShowFailureBox(const std::string& text) override;
    void ShowSkippedNamesBox(const SkippedNamesNotice& notice) override;
    void SetStatusText(const std::string& text) override;
    void SetCommandStates(bool openEnabled, bool unpackEnabled) override;
    void GridChanging() override;
    void GridChanged() override;
    void SelectRow(std::int32_t row) override;
    void ProcessMessages() override;
    void CloseWindow() override;
    void ShowRunProgress(const RunProgress& progress) override;
    void ShowSortOrder(int column, bool descending) override;
    void SetFilterText(const std::string& text) override;
    void CopyToClipboard(const std::string& text) override;
    void OpenWithSystemApplication(const std::filesystem::path& file) override;
    FileTypeFacts TypeFactsOf(const std::filesystem::path& file) override;
    bool AskRiskQuestion(const std::string& text) override;
    void OfferShowFolder(bool shown) override;
    void ShowFolder(const std::filesystem::path& folder) override;
    // The grid's rows have settled after a change: the core follows its current row.
    void GridSettled();
    void ShowFolderBar(const FolderBar& bar) override;
    void SetWindowTitle(const std::string& title) override;

    // Hands the command line's arguments (after the program's name) to the core once the window has
    // shown and its waiting messages have run.
    void StartWith(std::vector<std::filesystem::path> arguments);

private:
    // The procedure of the window's class; its messages go to the MainWindow that created the window.
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildDesign();
    // Puts the window at the design's place and size at the window's DPI, moved where needed so that
    // it starts on its monitor's work area.
    void PlaceAtDesign();
    // Every size of the window at `scale`: its fonts, pictures and icons made anew, its controls
    // measured and laid out again (WM_DPICHANGED).
    void Rescale(const DpiScale& scale);
    // The fonts and the window's icons at the window's DPI.
    void MakeFonts();
    void LoadWindowIcons();
    void LayOut();
    void OnFilesDropped(HDROP drop);
    // The grid's notifications the window acts on: a header click, the current row, a drag out.
    std::optional<LRESULT> GridNotify(const NMHDR& notification);
    // The grid's context menu at `place` (screen coordinates; -1, -1 from the keyboard).
    void ShowContextMenu(POINT place);
    // The grid's selection changed: the core hears of it once the gesture's notifications are over, or
    // at once when a command needs it (TellSelection).
    void SelectionChanging();
    void TellSelection();
    std::int32_t CurrentRow() const;
    // The keys the window's controls share: Ctrl+F to the filter, Esc, Tab between the controls.
    LRESULT Shortcuts(HWND control, UINT message, WPARAM wParam, const std::function<LRESULT()>& next);
    bool Shortcut(HWND control, UINT message, WPARAM key);
    void FocusNext(HWND control, bool backwards);
    // The folder view's gestures: its controls' clicks, and its keys on the grid and the path box.
    bool FolderCommand(HWND control, WORD notification);
    bool FolderKey(HWND control, UINT message, WPARAM key);
    // A key of the window's key map (window_keys.h) pressed on `control`: true when it was one.
    bool KeyCommand(HWND control, UINT message, WPARAM key);
    // The status text cut in its middle to the room its part has.
    void ShowStatusCut();

    // The window and its controls are destroyed before the fonts they use (see ~MainWindow).
    struct FontDeleter {
        void operator()(HFONT font) const { ::DeleteObject(font); }
    };
    struct IconDeleter {
        void operator()(HICON icon) const { ::DestroyIcon(icon); }
    };
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> designFont_;
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> statusFont_;
    // The icons of the window's frame and task bar button (WM_SETICON), at the window's DPI.
    std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter> bigIcon_;
    std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter> smallIcon_;
    DpiScale scale_;
    HWND handle_ = nullptr;
    // The control that had the keyboard focus when the window was last deactivated; the grid at first.
    HWND focused_ = nullptr;
    // The layout: the columns' widths, and the whole status text.
    std::unique_ptr<ColumnFit> columnFit_;
    std::string statusText_;
    std::wstring statusShown_;  // as cut for the bar
    // Set while the window itself puts text into the filter box, which then is not told to the core.
    bool settingFilter_ = false;
    bool oleStarted_ = false;
    bool selectionStale_ = false;
    std::vector<std::filesystem::path> arguments_;
    WindowCore core_;
};

}  // namespace zuv::app
