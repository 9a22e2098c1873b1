// The main window "ZUV Unpacker" on Qt: the controls of the window's design, and the face through which
// the window core lists and unpacks packages in them.
#pragma once

#include <QMainWindow>

#include "app/core/window_core.h"
#include "app/core/window_face.h"
#include "app/qt/entry_grid.h"
#include "app/qt/entry_table_model.h"

class QDockWidget;
class QDrag;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;

namespace zuv::app {

class FolderBarView;

class ColumnFit;
class DockShare;
class GridHeader;
class ImageList;
class OpenFileDialog;
class PreviewPaneView;

class MainWindow : public QMainWindow, private WindowFace {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    ImageList* pictures;
    ImageList* disabledPictures;
    OpenFileDialog* packageDialog;
    QStatusBar* windowStatusBar;
    QToolBar* toolBar;
    QToolButton* openButton;
    QFrame* separator;
    QToolButton* unpackButton;
    EntryGrid* grid;
    OpenFileDialog* destinationDialog;

    // The browser's controls: the filter after the tool bar's buttons, and in the status bar, while an
    // unpack runs, its progress in bytes, the "K of N" counter and the Stop button.
    QLineEdit* filterField;
    QProgressBar* progressBar;
    QLabel* fileCount;
    QToolButton* stopButton;
    // After a complete unpack, in the status bar: shows its folder in the file manager.
    QToolButton* showFolderButton;
    // The folder view: its toggle after the filter, and the path bar above the grid while it is shown.
    QToolButton* foldersButton;
    FolderBarView* folderBar;
    // The preview of the current stored file, right of the grid, shown and hidden by the core.
    QDockWidget* previewDock;
    PreviewPaneView* previewView;

    // Makes the window a drop target, sets the numbering column's width and writes the header row.
    void OnCreated();
    // A click on "Open ZUV": the core's Open command, through the package dialog.
    void OnOpenClicked();
    // A click on "Unpack!": every stored file of the listed package into a folder named after it.
    void OnUnpackClicked();
    // A drop whose first file is `firstFile`: a package name starts the Open command for it.
    void OnFileDropped(const QString& firstFile);
    // The command line's arguments after the program's name, handed to the core once the window shows.
    void Start(const std::vector<std::filesystem::path>& arguments);

    WindowCore& Core() { return core_; }

signals:
    // A drag of stored files out of the grid is about to run, offering `drag`'s data.
    void FileDragStarting(QDrag* drag);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Builds the window in the design's steps.
    void BuildDesign();
    void BuildFrame();
    void BuildPictures();
    void BuildStatusBar();
    void BuildToolBar();
    void BuildGrid();
    void BuildPreview();
    void ConnectControls();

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
    void ShowFolderBar(const FolderBar& bar) override;
    void BuildFolderBar();
    void SetWindowTitle(const std::string& title) override;

    // The status text cut in its middle to the room the bar's parts leave it; the whole text stays its
    // accessible name.
    void ShowStatusCut();
    void FitOuterSize();
    void ShowContextMenu(int row, QPoint globalPosition);
    void DragOut(int row);
    // Whether a drag that reaches the window may drop here: never one that started in the window itself.
    bool TakesDrag(const QDropEvent& event) const;

    WindowCore core_;
    EntryTableModel* cells_;
    GridHeader* header_;
    // Whether the design's outer size was applied: not yet, before the window manager's frame was known, or
    // with the frame.
    enum class OuterSize { Unset, Unframed, Fitted };
    OuterSize outerSize_ = OuterSize::Unset;
    // While this window's own drag runs, a drop on the window is no drop from outside.
    bool draggingOut_ = false;
    // Between GridChanging and GridChanged: the current cell that the view resets is no move of the user's.
    bool gridChanging_ = false;
    int currentColumn_ = 1;
    // The layout: the columns' widths, the preview's share of the width, the whole status text.
    ColumnFit* columnFit_ = nullptr;
    DockShare* previewShare_ = nullptr;
    QString statusText_;
};

}  // namespace zuv::app
