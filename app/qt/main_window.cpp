#include "app/qt/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/core/application_title.h"
#include "app/core/design_names.h"
#include "app/core/window_design.h"
#include "app/core/report_texts.h"
#include "app/core/system_application.h"
#include "app/qt/column_fit.h"
#include "app/qt/dock_share.h"
#include "app/qt/entry_grid.h"
#include "app/qt/file_type_facts.h"
#include "app/qt/folder_bar.h"
#include "app/qt/grid_header.h"
#include "app/qt/grid_menu.h"
#include "app/qt/image_list.h"
#include "app/qt/message_boxes.h"
#include "app/qt/key_shortcuts.h"
#include "app/qt/preview_pane.h"
#include "app/qt/native_path.h"
#include "app/qt/system_opener.h"
#include "app/qt/screen_fit.h"
#include "app/qt/open_file_dialog.h"
#include "app/qt/tool_bar_style.h"
#include "zuv/common/scope_guard_internal.h"

namespace zuv::app {

namespace {

using namespace design;

constexpr QPoint DesignedPosition{WindowLeft, WindowTop};
constexpr QSize DesignedOuterSize{WindowWidth, WindowHeight};
// The client area the design's frame leaves of the outer size, used until the real frame is known.
constexpr QSize DesignedClientSize{492, 466};
constexpr QSize ButtonSize{ButtonWidth, ButtonHeight};
constexpr int CaptionAir = 2;
constexpr int ProgressWidth = 120;
// The status bar's parts during an unpack stay within its designed height.
constexpr int StatusPartHeight = 16;

// The width a tool button needs to show its caption whole: the text, the style's frame on both sides and
// a little air, so that the style does not elide it ("Op…UV").
int CaptionWidth(const QToolButton& button) {
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
    return button.fontMetrics().horizontalAdvance(button.text()) + 2 * frame + 2 * CaptionAir;
}

QToolButton* MakeToolButton(const char* name, const QString& caption, int image, const ImageList& enabled,
                            const ImageList& disabled, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setAccessibleName(caption);
    QIcon icon;
    // Every size of the pictures, so that a scaled screen draws them sharp.
    enabled.AddTo(icon, image, QIcon::Normal);
    disabled.AddTo(icon, image, QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize({16, 16});
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // The design's size, wider where the caption needs more in the font that draws it.
    button->setFixedSize(qMax(ButtonSize.width(), CaptionWidth(*button)), ButtonSize.height());
    // Reached by Tab, so that the keyboard walks tool bar, filter, grid and preview; a click leaves the
    // focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), core_(*this) {
    BuildDesign();
    core_.RunCommand([this] { OnCreated(); });
}

MainWindow::~MainWindow() {
    // The grid and its model read the core's cells, which go before the window's children: they go first.
    delete grid;
    delete cells_;
    // The pane's last events must not reach the half-destroyed window.
    delete previewDock;
}

void MainWindow::BuildDesign() {
    BuildFrame();
    BuildPictures();
    packageDialog = new OpenFileDialog(QString::fromLatin1(design_names::PackageDialog), OpenFileDialog::Accepts::ExistingFile, this);
    packageDialog->Filter = QString::fromUtf8(PackageDialogFilter);
    BuildStatusBar();
    BuildToolBar();
    BuildGrid();
    BuildFolderBar();
    BuildPreview();
    destinationDialog = new OpenFileDialog(QString::fromLatin1(design_names::DestinationDialog), OpenFileDialog::Accepts::NameInExistingFolder, this);
    destinationDialog->FileName = QString::fromUtf8(DestinationDialogFileName);
    ConnectControls();
}

// The window itself: its names, its place and size, and the design's font.
void MainWindow::BuildFrame() {
    setObjectName(QString::fromLatin1(design_names::MainWindow));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    QIcon programIcon;
    programIcon.addFile(QStringLiteral(":/pictures/program_icon_32.png"));
    programIcon.addFile(QStringLiteral(":/pictures/program_icon_16.png"));
    setWindowIcon(programIcon);
    move(DesignedPosition);
    resize(DesignedClientSize);
    // The tool bar and the grid use the window's small font; where it is missing, a sans serif of
    // about its widths keeps "Open ZUV" within its button and "Compressed" within its column.
    QFont designFont;
    designFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                            QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
    designFont.setPixelSize(FontPixels);
    setFont(designFont);
    // No menu of tool bars to hide: the window's design is fixed.
    setContextMenuPolicy(Qt::NoContextMenu);
}

// The tool buttons' pictures, enabled and disabled.
void MainWindow::BuildPictures() {
    pictures = new ImageList({QStringLiteral(":/pictures/folder_plus.png"),
                                    QStringLiteral(":/pictures/folder_minus.png"),
                                    QStringLiteral(":/pictures/tray_rays.png")},
                                   this);
    pictures->setObjectName(QString::fromLatin1(design_names::Pictures));
    disabledPictures = new ImageList({QStringLiteral(":/pictures/folder_plus_grey.png"),
                                       QStringLiteral(":/pictures/folder_minus_grey.png"),
                                       QStringLiteral(":/pictures/tray_rays_grey.png")},
                                      this);
    disabledPictures->setObjectName(QString::fromLatin1(design_names::DisabledPictures));
}

// The status bar, with the parts that an unpack shows beside its text.
void MainWindow::BuildStatusBar() {
    windowStatusBar = new QStatusBar(this);
    windowStatusBar->setObjectName(QString::fromLatin1(design_names::StatusBar));
    // Named by the text it shows from the first SetStatusText on.
    windowStatusBar->setAccessibleName(tr("Status"));
    windowStatusBar->setSizeGripEnabled(true);
    if (auto* grip = windowStatusBar->findChild<QSizeGrip*>()) grip->setAccessibleName(tr("Size grip"));
    windowStatusBar->setFont(QApplication::font(windowStatusBar));
    setStatusBar(windowStatusBar);
    // Beside the status text, shown only while an unpack runs.
    fileCount = new QLabel(windowStatusBar);
    fileCount->setObjectName(QString::fromLatin1(design_names::FileCount));
    fileCount->setAccessibleName(tr("Files"));
    progressBar = new QProgressBar(windowStatusBar);
    progressBar->setObjectName(QString::fromLatin1(design_names::Progress));
    progressBar->setAccessibleName(QString::fromUtf8(ProgressName));
    progressBar->setRange(0, 1000);
    progressBar->setTextVisible(false);
    progressBar->setFixedSize(ProgressWidth, StatusPartHeight);
    stopButton = new QToolButton(windowStatusBar);
    stopButton->setObjectName(QString::fromLatin1(design_names::StopButton));
    stopButton->setText(QString::fromUtf8(StopCaption));
    stopButton->setAccessibleName(QString::fromUtf8(StopCaption));
    stopButton->setToolTip(tr("Stop (Esc)"));
    stopButton->setFocusPolicy(Qt::NoFocus);
    stopButton->setFixedHeight(StatusPartHeight);
    for (QWidget* part : std::initializer_list<QWidget*>{fileCount, progressBar, stopButton}) {
        windowStatusBar->addPermanentWidget(part);
        part->hide();
    }
    // Beside the text that says where a complete unpack put its files, until the next command.
    showFolderButton = new QToolButton(windowStatusBar);
    showFolderButton->setObjectName(QStringLiteral("showFolderButton"));
    showFolderButton->setText(QString::fromUtf8(ShowFolderCaption));
    showFolderButton->setAccessibleName(QString::fromUtf8(ShowFolderCaption));
    showFolderButton->setFixedHeight(StatusPartHeight);
    windowStatusBar->addPermanentWidget(showFolderButton);
    showFolderButton->hide();
    connect(showFolderButton, &QToolButton::clicked, this, [this] { core_.ShowFolderClicked(); });
}

// The tool bar: "Open ZUV", the separator, "Unpack!" and the filter field.
void MainWindow::BuildToolBar() {
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QString::fromLatin1(design_names::ToolBar));
    toolBar->setAccessibleName(tr("Commands"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    auto* toolBarStyle = new ToolBarStyle;
    toolBarStyle->setParent(toolBar);
    toolBar->setStyle(toolBarStyle);
    toolBar->setIconSize({16, 16});
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setFixedHeight(ToolBarHeight);
    addToolBar(Qt::TopToolBarArea, toolBar);

    openButton = MakeToolButton(design_names::OpenButton, tr(OpenCaption), 0, *pictures, *disabledPictures, toolBar);
    separator = new QFrame(toolBar);
    separator->setObjectName(QString::fromLatin1(design_names::Separator));
    separator->setAccessibleName(tr("Separator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedSize(SeparatorWidth, ButtonSize.height());
    unpackButton = MakeToolButton(design_names::UnpackButton, tr(UnpackCaption), 2, *pictures, *disabledPictures, toolBar);
    unpackButton->setEnabled(false);
    toolBar->addWidget(openButton);
    toolBar->addWidget(separator);
    toolBar->addWidget(unpackButton);
    filterField = new QLineEdit(toolBar);
    filterField->setObjectName(QString::fromLatin1(design_names::Filter));
    filterField->setAccessibleName(QString::fromUtf8(FilterName));
    filterField->setPlaceholderText(QString::fromUtf8(FilterPlaceholder));
    filterField->setClearButtonEnabled(true);
    // Set off from the buttons by a separator's width, inside its own margin.
    filterField->setContentsMargins(SeparatorWidth, 0, 0, 0);
    filterField->setFixedWidth(SeparatorWidth + FilterWidth);
    for (QToolButton* clear : filterField->findChildren<QToolButton*>()) clear->setAccessibleName(tr("Clear filter"));
    toolBar->addWidget(filterField);
    // The bar's own button for buttons that do not fit; screen readers list it even while hidden.
    if (auto* more = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More commands"));
}

// The grid of stored files, the window's central widget.
void MainWindow::BuildGrid() {
    grid = new EntryGrid(this);
    grid->setObjectName(QString::fromLatin1(design_names::Grid));
    grid->setAccessibleName(tr("Package contents"));
    header_ = new GridHeader(RowHeight, grid);
    grid->setHorizontalHeader(header_);
    cells_ = new EntryTableModel(core_.Cells(), this);
    grid->setModel(cells_);
    // Ctrl-click, Shift-click, Shift+arrows and Ctrl+A select several rows, each highlighted whole; the
    // core keeps them. The current cell keeps its column, which the arrow keys move.
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setCornerButtonEnabled(false);
    grid->setWordWrap(false);
    QHeaderView* rows = grid->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = grid->horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setDefaultSectionSize(ColumnWidth);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionsMovable(false);
    // A click on a heading sorts by its column; it never selects the column.
    columns->setSectionsClickable(true);
    disconnect(columns, &QHeaderView::sectionPressed, grid, nullptr);
    disconnect(columns, &QHeaderView::sectionEntered, grid, nullptr);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The view follows a dragged scroll box once it is released.
    grid->verticalScrollBar()->setTracking(false);
    grid->horizontalScrollBar()->setTracking(false);
    setCentralWidget(grid);
    columnFit_ = new ColumnFit(*grid, *header_, core_);
    grid->setCurrentIndex(cells_->index(0, 1));
    grid->setFocus();
}

// The folder view's toggle after the filter, and its path bar on a line of its own above the grid,
// hidden with the flat list.
void MainWindow::BuildFolderBar() {
    foldersButton = MakeToolButton("FoldersButton", QString::fromUtf8(FoldersCaption), 0, *pictures, *disabledPictures, toolBar);
    foldersButton->setCheckable(true);
    foldersButton->setToolTip(tr("Show the package as folders"));
    toolBar->addWidget(foldersButton);
    addToolBarBreak(Qt::TopToolBarArea);
    folderBar = new FolderBarView(this);
    addToolBar(Qt::TopToolBarArea, folderBar);
    folderBar->hide();
}

void MainWindow::ShowFolderBar(const FolderBar& bar) {
    const QSignalBlocker quiet(foldersButton);
    foldersButton->setChecked(bar.shown);
    folderBar->Show(bar);
}

// The preview pane right of the grid, hidden at start.
void MainWindow::BuildPreview() {
    // In a dock rather than a splitter, so the grid stays the window's central widget; its border drags
    // like a splitter's. The dock follows the pane, which the core shows and hides.
    previewView = new PreviewPaneView;
    previewDock = new QDockWidget(this);
    previewDock->setObjectName(QString::fromLatin1(design_names::PreviewDock));
    previewDock->setAccessibleName(tr("Preview pane"));
    previewDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    previewDock->setAllowedAreas(Qt::RightDockWidgetArea);
    previewDock->setWindowTitle(tr("Preview"));
    auto* noTitle = new QWidget(previewDock);
    noTitle->setAccessibleName(tr("Preview"));
    previewDock->setTitleBarWidget(noTitle);
    previewDock->setWidget(previewView);
    addDockWidget(Qt::RightDockWidgetArea, previewDock);
    previewView->installEventFilter(this);
    // Hidden at start, as the core's pane is; the dock shows the pane once the core shows it, with its
    // share of the window's width.
    previewView->hide();
    previewDock->hide();
    previewShare_ = new DockShare(*this, *previewDock, 0.4);
}

// The controls' events, forwarded to the core, and the window's shortcuts.
void MainWindow::ConnectControls() {
    connect(openButton, &QToolButton::clicked, this, [this] { OnOpenClicked(); });
    connect(unpackButton, &QToolButton::clicked, this, [this] { OnUnpackClicked(); });
    // Typing, the clear button and undo alike; SetFilterText's own changes are not echoed back.
    connect(filterField, &QLineEdit::textChanged, this,
            [this](const QString& text) { core_.FilterChanged(text.toStdString()); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { core_.HeaderClicked(column); });
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!gridChanging_ && current.isValid()) core_.CurrentRowChanged(current.row());
            });
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { core_.SelectionChanged(grid->SelectedRows()); });
    connect(grid, &EntryGrid::ContextMenuAsked, this, &MainWindow::ShowContextMenu);
    connect(grid, &EntryGrid::DragOutAsked, this, &MainWindow::DragOut);
    connect(grid, &EntryGrid::PreviewKeyPressed, this, [this] { core_.PreviewToggled(); });
    connect(stopButton, &QToolButton::clicked, this, [this] { core_.StopClicked(); });
    // The folder view: the toggle, the path bar, a folder row entered by Enter or a double click, and
    // Backspace or Alt+Up for the folder above.
    connect(foldersButton, &QToolButton::toggled, this, [this](bool shown) { core_.FoldersToggled(shown); });
    connect(folderBar, &FolderBarView::UpClicked, this, [this] { core_.FolderUpPressed(); });
    connect(folderBar, &FolderBarView::PathEntered, this, [this](const std::string& path) {
        core_.FolderPathEntered(path);
        grid->setFocus();
    });
    connect(folderBar, &FolderBarView::ScopeChanged, this, [this](FilterScope scope) { core_.FilterScopeChanged(scope); });
    connect(grid, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { core_.FolderRowActivated(index.row()); });
    connect(grid, &EntryGrid::FolderUpKeyPressed, this, [this] { core_.FolderUpPressed(); });
    auto* up = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    connect(up, &QShortcut::activated, this, [this] { core_.FolderUpPressed(); });

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        filterField->setFocus(Qt::ShortcutFocusReason);
        filterField->selectAll();
    });
    auto* preview = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(preview, &QShortcut::activated, this, [this] { core_.PreviewToggled(); });
    // Esc stops a running unpack, or else empties the filter.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { core_.EscapePressed(); });

    // The keyboard's commands.
    const auto keyCommand = [this](KeyCommand command) {
        const QModelIndex current = grid->currentIndex();
        const int row = current.isValid() ? current.row() : -1;
        // Once the key's events are handled, so that the dialog it opens owns the keyboard.
        QMetaObject::invokeMethod(this, [this, command, row] { core_.KeyCommandPressed(command, row); }, Qt::QueuedConnection);
    };
    MakeKeyShortcuts(*this, keyCommand);
    connect(grid, &EntryGrid::OpenKeyPressed, this, [keyCommand] { keyCommand(KeyCommand::OpenCurrentFile); });
    // In the order the window shows them: the tool bar with the filter and the Folders toggle, the path
    // bar's path while it is shown, the grid, the preview.
    setTabOrder(openButton, unpackButton);
    setTabOrder(unpackButton, filterField);
    setTabOrder(filterField, foldersButton);
    setTabOrder(foldersButton, folderBar->pathField);
    setTabOrder(folderBar->pathField, grid);
    setTabOrder(grid, previewView);
    windowStatusBar->installEventFilter(this);
}

void MainWindow::OnCreated() {
    setAcceptDrops(true);
    core_.WindowCreated();
    // Once the header texts are written: "Compressed" is shown whole.
    columnFit_->Apply();
    core_.AttachPreview(&previewView->Core());
}

void MainWindow::OnOpenClicked() {
    core_.OpenClicked();
}

void MainWindow::OnUnpackClicked() {
    core_.UnpackClicked();
}

void MainWindow::OnFileDropped(const QString& firstFile) {
    core_.FilesDropped(ToPath(firstFile));
}

void MainWindow::Start(const std::vector<std::filesystem::path>& arguments) {
    core_.Start(arguments);
}

std::optional<std::filesystem::path> MainWindow::ShowOpenDialog(Dialog dialog) {
    OpenFileDialog* shown = dialog == Dialog::Package ? packageDialog : destinationDialog;
    const std::optional<QString> chosen = shown->Execute(this);
    if (!chosen) return std::nullopt;
    return ToPath(*chosen);
}

void MainWindow::ShowFailureBox(const std::string& text) {
    app::ShowFailureBox(this, QString::fromStdString(text));
}

void MainWindow::ShowSkippedNamesBox(const SkippedNamesNotice& notice) {
    ShowWarningBox(this, QString::fromStdString(notice.text), QString::fromStdString(notice.details));
}

void MainWindow::SetStatusText(const std::string& text) {
    statusText_ = QString::fromStdString(text);
    // A screen reader reads the bar by its name: the name is the whole text it shows.
    windowStatusBar->setAccessibleName(statusText_);
    ShowStatusCut();
}

void MainWindow::ShowStatusCut() {
    // The room left of the run's parts and the size grip, inside the bar's own margins.
    constexpr int BarMargins = 20;
    int room = windowStatusBar->width() - BarMargins;
    if (windowStatusBar->isSizeGripEnabled()) room -= style()->pixelMetric(QStyle::PM_SizeGripSize, nullptr, this);
    for (const QWidget* part : std::initializer_list<const QWidget*>{fileCount, progressBar, stopButton}) {
        if (!part->isHidden()) room -= part->sizeHint().expandedTo(part->minimumSize()).width() + 4;
    }
    windowStatusBar->showMessage(windowStatusBar->fontMetrics().elidedText(statusText_, Qt::ElideMiddle, qMax(0, room)));
}

void MainWindow::SetWindowTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
}

void MainWindow::SetCommandStates(bool openEnabled, bool unpackEnabled) {
    openButton->setEnabled(openEnabled);
    unpackButton->setEnabled(unpackEnabled);
}

void MainWindow::GridChanging() {
    gridChanging_ = true;
    const QModelIndex current = grid->currentIndex();
    if (current.isValid()) currentColumn_ = current.column();
    cells_->BeginChange();
}

void MainWindow::GridChanged() {
    cells_->EndChange();
    // The reset forgets the current cell; its column stays for the row the core selects next.
    if (!grid->currentIndex().isValid() && cells_->rowCount() > 0)
        grid->setCurrentIndex(cells_->index(0, currentColumn_));
    gridChanging_ = false;
    // Each number column fits the listing's widest value; the name takes the rest.
    columnFit_->Apply();
    // Once the core has moved the current cell to its entry, if it did: the core (and the preview that
    // follows it) learns the row the grid ends on, also when that is the first row of a new listing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QModelIndex current = grid->currentIndex();
            if (current.isValid()) core_.CurrentRowChanged(current.row());
        },
        Qt::QueuedConnection);
}

void MainWindow::SelectRow(std::int32_t row) {
    // The current cell moves to the row and stays in its column.
    const QModelIndex current = grid->currentIndex();
    grid->MakeCurrentRow(row, current.isValid() ? current.column() : 1);
}

void MainWindow::ProcessMessages() {
    QCoreApplication::processEvents();
}

void MainWindow::CloseWindow() {
    close();
}

void MainWindow::ShowRunProgress(const RunProgress& progress) {
    if (progress.running) {
        progressBar->setValue(progress.permille);
        const QString counter = QString::fromStdString(progress.counterText);
        fileCount->setText(counter);
        fileCount->setAccessibleName(counter);
        // The counter never narrows during a run, so the parts beside it stay where they are.
        fileCount->setMinimumWidth(qMax(fileCount->minimumWidth(), fileCount->sizeHint().width()));
    } else {
        fileCount->setMinimumWidth(0);
    }
    const bool changed = stopButton->isHidden() == progress.running;
    for (QWidget* part : std::initializer_list<QWidget*>{fileCount, progressBar, stopButton}) part->setVisible(progress.running);
    if (changed) ShowStatusCut();
}

void MainWindow::ShowSortOrder(int column, bool descending) {
    header_->setSortIndicatorShown(column != 0);
    header_->setSortIndicator(column == 0 ? -1 : column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The sorted column's heading has room for the mark beside its text.
    columnFit_->Apply();
}

void MainWindow::SetFilterText(const std::string& text) {
    const QSignalBlocker quiet(filterField);
    filterField->setText(QString::fromStdString(text));
}

void MainWindow::CopyToClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void MainWindow::OpenWithSystemApplication(const std::filesystem::path& file) {
    OpenWithSystemOpener(this, file, [this, file](const std::string& failure) {
        core_.SystemApplicationFailed(file, failure);
    });
}

void MainWindow::OfferShowFolder(bool shown) {
    showFolderButton->setVisible(shown);
}

void MainWindow::ShowFolder(const std::filesystem::path& folder) {
    ShowInFileManager(folder);
}

FileTypeFacts MainWindow::TypeFactsOf(const std::filesystem::path& file) { return MimeTypeFacts(file); }

bool MainWindow::AskRiskQuestion(const std::string& text) {
    return AskWarningQuestion(this, QString::fromStdString(text));
}

void MainWindow::ShowContextMenu(int row, QPoint globalPosition) {
    const std::optional<MenuCommand> chosen = ShowGridMenu(this, core_.ContextMenu(row), globalPosition);
    if (chosen) core_.ContextMenuChosen(*chosen, row);
}

void MainWindow::DragOut(int row) {
    const std::vector<std::filesystem::path> files = core_.DragOutFiles(row);
    if (files.empty()) return;
    QList<QUrl> urls;
    QStringList paths;
    for (const std::filesystem::path& file : files) {
        urls << QUrl::fromLocalFile(FromPath(file));
        paths << FromPath(file);
    }
    auto* offered = new QMimeData;
    offered->setUrls(urls);
    offered->setText(paths.join(QLatin1Char('\n')));
    // Qt's drag manager owns the drag once it runs and deletes it when the platform is done with it: on
    // X11 the drop target reads the data after exec() has returned, until it reports the drop finished.
    auto* drag = new QDrag(grid);
    drag->setMimeData(offered);
    draggingOut_ = true;
    const zuv::ScopeGuard endDrag([this] { draggingOut_ = false; });
    emit FileDragStarting(drag);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool MainWindow::TakesDrag(const QDropEvent& event) const {
    // A file of this window's own drag is in the private folder; dropped back, it opens nothing.
    return !draggingOut_ && event.source() == nullptr && event.mimeData()->hasUrls();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewView && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        const bool shown = event->type() == QEvent::ShowToParent;
        previewDock->setVisible(shown);
    }
    if (watched == windowStatusBar && event->type() == QEvent::Resize) ShowStatusCut();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (outerSize_ != OuterSize::Unset) return;
    outerSize_ = OuterSize::Unframed;
    // The frame is known only once the window is on screen: the fit runs after the show, and once more
    // when a window manager has framed the window (its first move), so that the title bar is on screen too.
    QMetaObject::invokeMethod(this, [this] { FitOuterSize(); }, Qt::QueuedConnection);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (outerSize_ == OuterSize::Unframed && frameGeometry().size() != size()) FitOuterSize();
}

void MainWindow::FitOuterSize() {
    // The outer size is the design's; a screen too small for it (or scaled to 200 percent) shows the
    // window whole, centred.
    const QSize frame = frameGeometry().size() - size();
    if (!frame.isNull()) outerSize_ = OuterSize::Fitted;
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    const QRect outer = FitOnScreen(QRect(frameGeometry().topLeft(), DesignedOuterSize), available);
    resize(outer.size() - frame);
    if (outer.topLeft() != frameGeometry().topLeft()) move(outer.topLeft());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // While an unpack runs, the core keeps the request and closes the window when it has ended.
    if (!core_.CloseRequested()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    core_.WindowClosed();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (TakesDrag(*event)) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (TakesDrag(*event)) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // The table and the package path stay as they are while an unpack reads them.
    if (core_.Unpacking() || !TakesDrag(*event)) {
        event->ignore();
        return;
    }
    QString firstFile;
    bool found = false;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            firstFile = url.toLocalFile();
            found = true;
            break;
        }
    }
    if (!found) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Handled once the drop has been answered, so the program the file came from is not kept waiting
    // while the package is read or its failure is shown.
    QMetaObject::invokeMethod(
        this,
        [this, firstFile] {
            OnFileDropped(firstFile);
        },
        Qt::QueuedConnection);
}

}  // namespace zuv::app
