#include "app/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QMimeData>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/application_title.h"
#include "app/failure_display.h"
#include "app/fixed_height_header.h"
#include "app/image_list.h"
#include "app/native_path.h"
#include "app/open_file_dialog.h"
#include "app/package_extension.h"
#include "app/skipped_names_notice.h"
#include "app/tool_bar_style.h"
#include "app/unpack_progress.h"
#include "zuv/directory_walk.h"
#include "zuv/unpack.h"

TForm1* Form1 = nullptr;
bool OpenedByDrop = false;
std::int32_t EntryCount = 0;
std::int32_t DirectoryOffset = 0;
std::shared_ptr<const EntryTable> Entries = std::make_shared<const EntryTable>();

void ReleaseUnit1() {
    Entries = std::make_shared<const EntryTable>();
    EntryCount = 0;
    DirectoryOffset = 0;
    OpenedByDrop = false;
}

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
    button->setFixedSize(ButtonSize);
    // The grid is the only control that takes the keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    // Code that runs while the window is built may already reach it through Form1.
    Form1 = this;
    BuildDesign();
    RunCommand(this, [this] { FormCreate(); });
}

TForm1::~TForm1() {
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
    StatusBar1->setAccessibleName(tr("Status"));
    StatusBar1->setSizeGripEnabled(true);
    if (auto* grip = StatusBar1->findChild<QSizeGrip*>()) grip->setAccessibleName(tr("Size grip"));
    StatusBar1->setFont(QApplication::font(StatusBar1));
    StatusBar1->showMessage(QString::fromUtf8(IdleText));
    setStatusBar(StatusBar1);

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
    // The bar's own button for buttons that do not fit; screen readers list it even while hidden.
    if (auto* more = tbarPack->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More commands"));

    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(tr("Package contents"));
    StringGrid1->setHorizontalHeader(new FixedHeightHeader(RowHeight, StringGrid1));
    cells_ = new EntryTableModel(this);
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
    // A click on a heading would select the whole column; only single cells are selected.
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The view follows a dragged scroll box once it is released.
    StringGrid1->verticalScrollBar()->setTracking(false);
    StringGrid1->horizontalScrollBar()->setTracking(false);
    setCentralWidget(StringGrid1);
    StringGrid1->setCurrentIndex(cells_->index(0, 1));
    StringGrid1->setFocus();

    OpenDialog2 = new OpenFileDialog(QStringLiteral("OpenDialog2"), OpenFileDialog::Accepts::NameInExistingFolder, this);
    OpenDialog2->FileName = QStringLiteral("just_select_the_directory");

    connect(btnAdd, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnAddClick(); }); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] {
        RunCommand(this, [this] { ToolButton3Click(); });
        CarryOutKeptClose();
    });
}

void TForm1::FormCreate() {
    setAcceptDrops(true);
    StringGrid1->horizontalHeader()->resizeSection(0, NumberColumnWidth);
    cells_->SetHeaderText(1, tr("Filename"));
    cells_->SetHeaderText(2, tr("Version"));
    cells_->SetHeaderText(3, tr("Offset"));
    cells_->SetHeaderText(4, tr("Compressed"));
    cells_->SetHeaderText(5, tr("Size"));
    // Column 0 of every body row, "1." in the first, is the grid's own numbering.
}

void TForm1::UpdateCommandStates() {
    btnAdd->setEnabled(!unpacking_);
    ToolButton3->setEnabled(unpackOffered_ && !unpacking_);
}

void TForm1::btnAddClick() {
    // One-shot: whichever way this command ends, the next click shows the dialog again.
    struct ClearDropFlag {
        ~ClearDropFlag() { OpenedByDrop = false; }
    } clearDropFlag;

    if (!OpenedByDrop) {
        // Showing the dialog empties its file list; a cancel puts back the path of the package that is
        // still listed, so "Unpack!" goes on unpacking that one.
        const QStringList listed = OpenDialog1->Files;
        if (!OpenDialog1->Execute(this)) {
            OpenDialog1->Files = listed;
            return;
        }
    }

    // Until the new table is complete, the listed table no longer belongs to the package in the file
    // list: a wrong signature or a failure while reading leaves the listing on view, but never offers
    // to unpack it from this other file.
    const bool offered = unpackOffered_;
    unpackOffered_ = false;
    UpdateCommandStates();

    std::optional<zuv::PackageDirectory> directory = zuv::ReadPackageDirectory(ToPath(OpenDialog1->Files.constFirst()));
    if (!directory) return;

    EntryCount = directory->EntryCount;
    DirectoryOffset = directory->DirectoryOffset;
    Entries = std::make_shared<const EntryTable>(std::move(directory->Entries));

    // A number the grid cannot show ends the listing with "Range check error"; the table is complete
    // by then, and "Unpack!" stays as it was.
    unpackOffered_ = offered;
    UpdateCommandStates();
    cells_->List(Entries, EntryCount);
    if (!StringGrid1->currentIndex().isValid() && EntryCount > 0)
        StringGrid1->setCurrentIndex(cells_->index(0, 1));

    unpackOffered_ = true;
    UpdateCommandStates();
}

void TForm1::ToolButton3Click() {
    if (!OpenDialog2->Execute(this)) return;
    const std::filesystem::path destination = ToPath(OpenDialog2->Files.constFirst()).parent_path();
    const std::filesystem::path package = ToPath(OpenDialog1->Files.constFirst());
    const std::shared_ptr<const EntryTable> table = Entries;

    // While the unpack lets the window's messages in, nothing may start another command or change the
    // table under it; the idle text comes back however the unpack ends.
    struct HoldCommandsOff {
        TForm1* form;
        explicit HoldCommandsOff(TForm1* f) : form(f) {
            form->unpacking_ = true;
            form->UpdateCommandStates();
        }
        ~HoldCommandsOff() {
            form->StatusBar1->showMessage(QString::fromUtf8(IdleText));
            form->unpacking_ = false;
            form->UpdateCommandStates();
        }
    };

    UnpackProgress progress(StatusBar1, StringGrid1);
    try {
        HoldCommandsOff holdCommandsOff(this);
        zuv::Unpack(package, *table, EntryCount, destination, &progress);
    } catch (...) {
        // The names skipped before a failure are told as well; the failure goes on to its own box.
        ShowSkippedNames(this, progress.SkippedNames());
        throw;
    }
    ShowSkippedNames(this, progress.SkippedNames());
}

void TForm1::WMDropFiles(const QString& firstFile) {
    if (!HasPackageExtension(firstFile)) return;
    OpenDialog1->Files = QStringList{firstFile};
    OpenedByDrop = true;
    btnAdd->click();
}

void TForm1::CarryOutKeptClose() {
    if (!closeKept_) return;
    closeKept_ = false;
    close();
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
    if (unpacking_) {
        // The unpack writes its remaining files first; the window closes when it has ended.
        closeKept_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    // The table and the package path stay as they are while an unpack reads them.
    if (unpacking_) {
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
            if (!unpacking_) RunCommand(this, [this, &firstFile] { WMDropFiles(firstFile); });
        },
        Qt::QueuedConnection);
}
