#include "app/qt/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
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
#include "app/core/system_application.h"
#include "app/qt/entry_grid.h"
#include "app/qt/grid_header.h"
#include "app/qt/grid_menu.h"
#include "app/qt/image_list.h"
#include "app/qt/message_boxes.h"
#include "app/qt/preview_pane.h"
#include "app/qt/native_path.h"
#include "app/qt/open_file_dialog.h"
#include "app/qt/tool_bar_style.h"

TForm1* Form1 = nullptr;

namespace {

constexpr QPoint DesignedPosition{348, 192};
constexpr QSize DesignedOuterSize{500, 500};
// The client area the design's frame leaves of the outer size, used until the real frame is known.
constexpr QSize DesignedClientSize{492, 466};
constexpr QSize ButtonSize{57, 36};
constexpr int SeparatorWidth = 8;
constexpr int ToolBarHeight = 38;
constexpr int RowHeight = 20;
constexpr int NumberColumnWidth = 30;
constexpr int ColumnWidth = 64;
constexpr int DesignFontPixels = 11;
constexpr int CaptionAir = 2;
constexpr int FilterWidth = 160;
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
    icon.addPixmap(enabled.Image(image), QIcon::Normal);
    icon.addPixmap(disabled.Image(image), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize({16, 16});
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // The design's size, wider where the caption needs more in the font that draws it.
    button->setFixedSize(qMax(ButtonSize.width(), CaptionWidth(*button)), ButtonSize.height());
    // The grid is the only control that takes the keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), core_(*this) {
    // Code that runs while the window is built may already reach it through Form1.
    Form1 = this;
    BuildDesign();
    core_.RunCommand([this] { FormCreate(); });
}

TForm1::~TForm1() {
    // The grid and its model read the core's cells, which go before the window's children: they go first.
    delete StringGrid1;
    delete cells_;
    // The pane's last events must not reach the half-destroyed window.
    delete dckPreview;
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildDesign() {
    setObjectName(QStringLiteral("Form1"));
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
    designFont.setPixelSize(DesignFontPixels);
    setFont(designFont);
    // No menu of tool bars to hide: the window's design is fixed.
    setContextMenuPolicy(Qt::NoContextMenu);

    imglstPackTbar = new ImageList({QStringLiteral(":/pictures/folder_plus.png"),
                                    QStringLiteral(":/pictures/folder_minus.png"),
                                    QStringLiteral(":/pictures/tray_rays.png")},
                                   this);
    imglstPackTbar->setObjectName(QStringLiteral("imglstPackTbar"));
    imglstPackTbarDis = new ImageList({QStringLiteral(":/pictures/folder_plus_grey.png"),
                                       QStringLiteral(":/pictures/folder_minus_grey.png"),
                                       QStringLiteral(":/pictures/tray_rays_grey.png")},
                                      this);
    imglstPackTbarDis->setObjectName(QStringLiteral("imglstPackTbarDis"));

    OpenDialog1 = new OpenFileDialog(QStringLiteral("OpenDialog1"), OpenFileDialog::Accepts::ExistingFile, this);
    OpenDialog1->Filter = QStringLiteral("Orvane Package Files|*.zuv");

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Named by the text it shows from the first SetStatusText on.
    StatusBar1->setAccessibleName(tr("Status"));
    StatusBar1->setSizeGripEnabled(true);
    if (auto* grip = StatusBar1->findChild<QSizeGrip*>()) grip->setAccessibleName(tr("Size grip"));
    StatusBar1->setFont(QApplication::font(StatusBar1));
    setStatusBar(StatusBar1);
    // Beside the status text, shown only while an unpack runs.
    lblFiles = new QLabel(StatusBar1);
    lblFiles->setObjectName(QStringLiteral("lblFiles"));
    lblFiles->setAccessibleName(tr("Files"));
    prgUnpack = new QProgressBar(StatusBar1);
    prgUnpack->setObjectName(QStringLiteral("prgUnpack"));
    prgUnpack->setAccessibleName(QString::fromUtf8(ProgressName));
    prgUnpack->setRange(0, 1000);
    prgUnpack->setTextVisible(false);
    prgUnpack->setFixedSize(ProgressWidth, StatusPartHeight);
    btnStop = new QToolButton(StatusBar1);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setText(QString::fromUtf8(StopCaption));
    btnStop->setAccessibleName(QString::fromUtf8(StopCaption));
    btnStop->setToolTip(tr("Stop (Esc)"));
    btnStop->setFocusPolicy(Qt::NoFocus);
    btnStop->setFixedHeight(StatusPartHeight);
    for (QWidget* part : std::initializer_list<QWidget*>{lblFiles, prgUnpack, btnStop}) {
        StatusBar1->addPermanentWidget(part);
        part->hide();
    }

    tbarPack = new QToolBar(this);
    tbarPack->setObjectName(QStringLiteral("tbarPack"));
    tbarPack->setAccessibleName(tr("Commands"));
    tbarPack->setMovable(false);
    tbarPack->setFloatable(false);
    auto* toolBarStyle = new ToolBarStyle;
    toolBarStyle->setParent(tbarPack);
    tbarPack->setStyle(toolBarStyle);
    tbarPack->setIconSize({16, 16});
    tbarPack->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbarPack->setFixedHeight(ToolBarHeight);
    addToolBar(Qt::TopToolBarArea, tbarPack);

    btnAdd = MakeToolButton("btnAdd", tr("Open ZUV"), 0, *imglstPackTbar, *imglstPackTbarDis, tbarPack);
    btnPack = new QFrame(tbarPack);
    btnPack->setObjectName(QStringLiteral("btnPack"));
    btnPack->setAccessibleName(tr("Separator"));
    btnPack->setFrameShape(QFrame::VLine);
    btnPack->setFrameShadow(QFrame::Sunken);
    btnPack->setFixedSize(SeparatorWidth, ButtonSize.height());
    ToolButton3 = MakeToolButton("ToolButton3", tr("Unpack!"), 2, *imglstPackTbar, *imglstPackTbarDis, tbarPack);
    ToolButton3->setEnabled(false);
    tbarPack->addWidget(btnAdd);
    tbarPack->addWidget(btnPack);
    tbarPack->addWidget(ToolButton3);
    edtFilter = new QLineEdit(tbarPack);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setAccessibleName(QString::fromUtf8(FilterName));
    edtFilter->setPlaceholderText(QString::fromUtf8(FilterPlaceholder));
    edtFilter->setClearButtonEnabled(true);
    // Set off from the buttons by a separator's width, inside its own margin.
    edtFilter->setContentsMargins(SeparatorWidth, 0, 0, 0);
    edtFilter->setFixedWidth(SeparatorWidth + FilterWidth);
    for (QToolButton* clear : edtFilter->findChildren<QToolButton*>()) clear->setAccessibleName(tr("Clear filter"));
    tbarPack->addWidget(edtFilter);
    // The bar's own button for buttons that do not fit; screen readers list it even while hidden.
    if (auto* more = tbarPack->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More commands"));

    StringGrid1 = new EntryGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(tr("Package contents"));
    header_ = new GridHeader(RowHeight, StringGrid1);
    StringGrid1->setHorizontalHeader(header_);
    cells_ = new EntryTableModel(core_.Cells(), this);
    StringGrid1->setModel(cells_);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setCornerButtonEnabled(false);
    StringGrid1->setWordWrap(false);
    QHeaderView* rows = StringGrid1->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = StringGrid1->horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setDefaultSectionSize(ColumnWidth);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionsMovable(false);
    // A click on a heading sorts by its column; it never selects the column: only single cells are selected.
    columns->setSectionsClickable(true);
    disconnect(columns, &QHeaderView::sectionPressed, StringGrid1, nullptr);
    disconnect(columns, &QHeaderView::sectionEntered, StringGrid1, nullptr);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The view follows a dragged scroll box once it is released.
    StringGrid1->verticalScrollBar()->setTracking(false);
    StringGrid1->horizontalScrollBar()->setTracking(false);
    setCentralWidget(StringGrid1);
    StringGrid1->setCurrentIndex(cells_->index(0, 1));
    StringGrid1->setFocus();

    // In a dock rather than a splitter, so the grid stays the window's central widget; its border drags
    // like a splitter's. The dock follows the pane, which the core shows and hides.
    pnlPreview = new PreviewPaneView;
    dckPreview = new QDockWidget(this);
    dckPreview->setObjectName(QStringLiteral("dckPreview"));
    dckPreview->setAccessibleName(tr("Preview pane"));
    dckPreview->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dckPreview->setAllowedAreas(Qt::RightDockWidgetArea);
    dckPreview->setWindowTitle(tr("Preview"));
    auto* noTitle = new QWidget(dckPreview);
    noTitle->setAccessibleName(tr("Preview"));
    dckPreview->setTitleBarWidget(noTitle);
    dckPreview->setWidget(pnlPreview);
    addDockWidget(Qt::RightDockWidgetArea, dckPreview);
    pnlPreview->installEventFilter(this);
    // Hidden at start, as the core's pane is; the dock shows the pane once the core shows it.
    pnlPreview->hide();
    dckPreview->hide();

    OpenDialog2 = new OpenFileDialog(QStringLiteral("OpenDialog2"), OpenFileDialog::Accepts::NameInExistingFolder, this);
    OpenDialog2->FileName = QStringLiteral("just_select_the_directory");

    connect(btnAdd, &QToolButton::clicked, this, [this] { btnAddClick(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    // Typing, the clear button and undo alike; SetFilterText's own changes are not echoed back.
    connect(edtFilter, &QLineEdit::textChanged, this,
            [this](const QString& text) { core_.FilterChanged(text.toStdString()); });
    connect(columns, &QHeaderView::sectionClicked, this, [this](int column) { core_.HeaderClicked(column); });
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!gridChanging_ && current.isValid()) core_.CurrentRowChanged(current.row());
            });
    connect(StringGrid1, &EntryGrid::ContextMenuAsked, this, &TForm1::ShowContextMenu);
    connect(StringGrid1, &EntryGrid::DragOutAsked, this, &TForm1::DragOut);
    connect(StringGrid1, &EntryGrid::PreviewKeyPressed, this, [this] { core_.PreviewToggled(); });
    connect(btnStop, &QToolButton::clicked, this, [this] { core_.StopClicked(); });

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        edtFilter->setFocus(Qt::ShortcutFocusReason);
        edtFilter->selectAll();
    });
    auto* preview = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(preview, &QShortcut::activated, this, [this] { core_.PreviewToggled(); });
    // Esc stops a running unpack, or else empties the filter.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { core_.EscapePressed(); });
}

void TForm1::FormCreate() {
    setAcceptDrops(true);
    StringGrid1->horizontalHeader()->resizeSection(0, NumberColumnWidth);
    core_.FormCreate();
    // Once the header texts are written: "Compressed" is shown whole.
    header_->FitTexts(1);
    core_.AttachPreview(&pnlPreview->Core());
}

void TForm1::btnAddClick() {
    core_.OpenClicked();
}

void TForm1::ToolButton3Click() {
    core_.UnpackClicked();
}

void TForm1::WMDropFiles(const QString& firstFile) {
    core_.FilesDropped(ToPath(firstFile));
}

void TForm1::Start(const std::vector<std::filesystem::path>& arguments) {
    core_.Start(arguments);
}

std::optional<std::filesystem::path> TForm1::ShowOpenDialog(Dialog dialog) {
    OpenFileDialog* shown = dialog == Dialog::OpenDialog1 ? OpenDialog1 : OpenDialog2;
    const std::optional<QString> chosen = shown->Execute(this);
    if (!chosen) return std::nullopt;
    return ToPath(*chosen);
}

void TForm1::ShowFailureBox(const std::string& text) {
    ::ShowFailureBox(this, QString::fromStdString(text));
}

void TForm1::ShowSkippedNamesBox(const SkippedNamesNotice& notice) {
    ShowWarningBox(this, QString::fromStdString(notice.text), QString::fromStdString(notice.details));
}

void TForm1::SetStatusText(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    // A screen reader reads the bar by its name: the name is the text it shows.
    StatusBar1->setAccessibleName(shown);
    StatusBar1->showMessage(shown);
}

void TForm1::SetCommandStates(bool openEnabled, bool unpackEnabled) {
    btnAdd->setEnabled(openEnabled);
    ToolButton3->setEnabled(unpackEnabled);
}

void TForm1::GridChanging() {
    gridChanging_ = true;
    const QModelIndex current = StringGrid1->currentIndex();
    if (current.isValid()) currentColumn_ = current.column();
    cells_->BeginChange();
}

void TForm1::GridChanged() {
    cells_->EndChange();
    // The reset forgets the current cell; its column stays for the row the core selects next.
    if (!StringGrid1->currentIndex().isValid() && cells_->rowCount() > 0)
        StringGrid1->setCurrentIndex(cells_->index(0, currentColumn_));
    gridChanging_ = false;
    FitNumberColumn();
    // Once the core has moved the current cell to its entry, if it did: the core (and the preview that
    // follows it) learns the row the grid ends on, also when that is the first row of a new listing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QModelIndex current = StringGrid1->currentIndex();
            if (current.isValid()) core_.CurrentRowChanged(current.row());
        },
        Qt::QueuedConnection);
}

void TForm1::FitNumberColumn() {
    // The highest number of the listing ("100000.") is shown whole; the column never narrows.
    const QString widest = QString::number(qMax(1, core_.Cells().ListedRows())) + QLatin1Char('.');
    const int margin = StringGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, StringGrid1) + 1;
    const int needed = StringGrid1->fontMetrics().horizontalAdvance(widest) + 2 * margin + 1;
    if (needed > header_->sectionSize(0)) header_->resizeSection(0, needed);
}

void TForm1::SelectRow(std::int32_t row) {
    // The current cell moves to the row and stays in its column.
    const QModelIndex current = StringGrid1->currentIndex();
    const int column = current.isValid() ? current.column() : 1;
    const QModelIndex target = cells_->index(row, column);
    StringGrid1->setCurrentIndex(target);
    StringGrid1->scrollTo(target);
}

void TForm1::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TForm1::ClickOpenButton() {
    btnAdd->click();
}

void TForm1::CloseWindow() {
    close();
}

void TForm1::ShowRunProgress(const RunProgress& progress) {
    if (progress.running) {
        prgUnpack->setValue(progress.permille);
        const QString counter = QString::fromStdString(progress.counterText);
        lblFiles->setText(counter);
        lblFiles->setAccessibleName(counter);
    }
    for (QWidget* part : std::initializer_list<QWidget*>{lblFiles, prgUnpack, btnStop}) part->setVisible(progress.running);
}

void TForm1::ShowSortOrder(int column, bool descending) {
    header_->setSortIndicatorShown(column != 0);
    header_->setSortIndicator(column == 0 ? -1 : column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The sorted column's text stays whole beside its mark.
    if (column != 0) header_->FitText(column);
}

void TForm1::SetFilterText(const std::string& text) {
    const QSignalBlocker quiet(edtFilter);
    edtFilter->setText(QString::fromStdString(text));
}

void TForm1::CopyToClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void TForm1::OpenWithSystemApplication(const std::filesystem::path& file) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(FromPath(file)))) throw NoApplicationFailure(file);
}

bool TForm1::AskRiskQuestion(const std::string& text) {
    return AskWarningQuestion(this, QString::fromStdString(text));
}

void TForm1::ShowContextMenu(int row, QPoint globalPosition) {
    const std::optional<MenuCommand> chosen = ShowGridMenu(this, core_.ContextMenu(row), globalPosition);
    if (chosen) core_.ContextMenuChosen(*chosen, row);
}

void TForm1::DragOut(int row) {
    const std::optional<std::filesystem::path> file = core_.DragOutFile(row);
    if (!file) return;
    auto* offered = new QMimeData;
    offered->setUrls({QUrl::fromLocalFile(FromPath(*file))});
    // On the heap, as Qt's drag manager may still refer to it while the drop ends.
    auto* drag = new QDrag(StringGrid1);
    drag->setMimeData(offered);
    draggingOut_ = true;
    const struct EndDrag {
        bool& flag;
        QDrag* drag;
        ~EndDrag() {
            flag = false;
            drag->deleteLater();
        }
    } endDrag{draggingOut_, drag};
    emit FileDragStarting(drag);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool TForm1::TakesDrag(const QDropEvent& event) const {
    // A file of this window's own drag is in the private folder; dropped back, it opens nothing.
    return !draggingOut_ && event.source() == nullptr && event.mimeData()->hasUrls();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlPreview && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        const bool shown = event->type() == QEvent::ShowToParent;
        dckPreview->setVisible(shown);
        if (shown && !previewSizeSet_) {
            previewSizeSet_ = true;
            resizeDocks({dckPreview}, {width() * 2 / 5}, Qt::Horizontal);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (outerSizeSet_) return;
    outerSizeSet_ = true;
    // The frame is known only once the window is on screen; then the outer size becomes the design's.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QSize frame = frameGeometry().size() - size();
            resize(DesignedOuterSize - frame);
        },
        Qt::QueuedConnection);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // While an unpack runs, the core keeps the request and closes the window when it has ended.
    if (!core_.CloseRequested()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    core_.WindowClosed();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (TakesDrag(*event)) event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (TakesDrag(*event)) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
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
            WMDropFiles(firstFile);
        },
        Qt::QueuedConnection);
}
