// The window's layout on Qt, off screen: columns that show every value and give the name the rest, the
// caption, the keyboard's commands and Tab order, a preview pane that keeps the user's share, a status
// bar that keeps Stop and the counter whole, and a window that opens on a small screen.
#include <QDesktopServices>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/qt/grid_header.h"
#include "app/qt/preview_pane.h"
#include "app/qt/screen_fit.h"
#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::OpenedFiles;
using window_test::DialogAnswers;
using window_test::OpenFromDialog;
using window_test::Window;
using zuv::testing::EmptyFile;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

const std::string LongName = "include/linux/" + std::string(150, 'n') + "-end.h";

fs::path WideValues(const fs::path& folder) {
    FixturePackage package;
    for (int i = 0; i < 1200; ++i) package.Add(EmptyFile("f" + std::to_string(i)));
    package.entries[3].size = 1468006400;
    package.entries[5] = StoredFile(LongName, std::string(2000, 'x'));
    return package.WriteTo(folder / "wide.zuv");
}

// Keys go to the active window: a dialog that closed may have left none.
bool Activate(const Window& window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window.get());
}

int ColumnsWidth(const QTableView& grid) {
    int sum = 0;
    for (int column = 0; column < grid.model()->columnCount(); ++column) sum += grid.columnWidth(column);
    return sum;
}

// A cell as the grid's own delegate and style paint it, `extra` pixels wider than its rectangle on the side
// away from its text's alignment, and cropped to the rectangle again.
QImage PaintedCell(const QTableView& grid, const QModelIndex& index, int extra) {
    const QRect cell = grid.visualRect(index);
    const qreal ratio = grid.devicePixelRatioF();
    QImage image((QSizeF(cell.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.font = grid.font();
    option.fontMetrics = QFontMetrics(grid.font());
    option.textElideMode = grid.textElideMode();
    option.widget = &grid;
    const auto aligned = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    const int before = aligned & Qt::AlignRight ? extra : aligned & Qt::AlignHCenter ? extra / 2 : 0;
    option.rect = QRect(-before, 0, cell.width() + extra, cell.height());
    QPainter painter(&image);
    grid.itemDelegateForIndex(index)->paint(&painter, option, index);
    return image;
}

// The texts of the cells in the grid's visible rows that the view draws cut: what its delegate paints
// into each cell's rectangle differs from what it paints with room to spare.
QStringList CutCells(const QTableView& grid) {
    QStringList cut;
    const int first = grid.rowAt(0);
    int last = grid.rowAt(grid.viewport()->height() - 1);
    if (last < 0) last = grid.model()->rowCount() - 1;
    for (int row = first; row >= 0 && row <= last; ++row) {
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            const QModelIndex index = grid.model()->index(row, column);
            if (PaintedCell(grid, index, 0) != PaintedCell(grid, index, 2000)) cut << index.data().toString();
        }
    }
    return cut;
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void NumberColumnsShowEveryValueAndTheNameTakesTheFreeWidth() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WideValues(dir.path()));
        const QTableView& grid = *window->grid;
        // Every cell that shows is drawn whole but the long name's, also at the end with the highest number.
        QCOMPARE(CutCells(grid), QStringList({QString::fromStdString(LongName)}));
        window->grid->scrollToBottom();
        QCOMPARE(grid.rowAt(grid.viewport()->height() - 1), 1199);
        QCOMPARE(window.Cell(1199, 0), QStringLiteral("1200."));
        QCOMPARE(CutCells(grid), QStringList());
        window->grid->scrollToTop();
        // The name takes what the numbers leave, and follows the window's width both ways.
        QTRY_COMPARE(ColumnsWidth(grid), grid.viewport()->width());
        QTRY_VERIFY(grid.verticalScrollBar()->isVisible());
        const QSize start = window->size();
        QTRY_COMPARE(ColumnsWidth(grid), grid.viewport()->width());
        const int before = grid.columnWidth(1);
        window->resize(1000, 500);
        QTRY_COMPARE(ColumnsWidth(grid), grid.viewport()->width());
        QVERIFY(grid.columnWidth(1) > before + 400);
        window->resize(start);
        QTRY_COMPARE(grid.columnWidth(1), before);
        // A sort mark takes no room of a heading's text.
        window.ClickHeader(4);
        const auto* header = static_cast<const GridHeader*>(grid.horizontalHeader());
        QVERIFY(header->LabelRoom(4, header->sectionSize(4)) >= header->TextWidth(4));
        QTRY_COMPARE(ColumnsWidth(grid), grid.viewport()->width());
    }

    void TheCaptionNamesTheListedPackage() {
        TestDir dir;
        Window window;
        QCOMPARE(window->windowTitle(), QStringLiteral("ZUV Unpacker"));
        OpenFromDialog(window, WideValues(dir.path()));
        QCOMPARE(window->windowTitle(), QStringLiteral("wide.zuv - ZUV Unpacker"));
    }

    void KeysReachTheCommandsAndTabWalksTheWindow() {
        TestDir dir;
        const fs::path package = WideValues(dir.path());
        Window window;
        // Each key's shortcut, as the window's key map holds it, runs its command.
        const auto press = [&window](QKeySequence keys) {
            for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
                if (shortcut->keys().contains(keys) && shortcut->isEnabled()) {
                    emit shortcut->activated();
                    return true;
                }
            }
            return false;
        };
        for (const QKeySequence& keys : {QKeySequence(QStringLiteral("Ctrl+O")), QKeySequence(QStringLiteral("Alt+O"))}) {
            DialogAnswers answers;
            answers.Cancel();
            QVERIFY(press(keys));
            QTRY_COMPARE(answers.FileDialogsSeen(), 1);
            QCOMPARE(answers.Seen().first().name, QString::fromLatin1(design_names::PackageDialog));
        }
        // Unpack's keys ask for the destination once a package is listed.
        OpenFromDialog(window, package);
        for (const QKeySequence& keys : {QKeySequence(QStringLiteral("Ctrl+U")), QKeySequence(QStringLiteral("Alt+U")),
                                        QKeySequence(QStringLiteral("F5"))}) {
            DialogAnswers answers;
            answers.Cancel();
            QVERIFY(press(keys));
            QTRY_COMPARE(answers.FileDialogsSeen(), 1);
            QCOMPARE(answers.Seen().first().name, QString::fromLatin1(design_names::DestinationDialog));
        }
        // The captions read as the design draws them.
        QCOMPARE(window->openButton->text(), QStringLiteral("Open ZUV"));
        QCOMPARE(window->unpackButton->text(), QStringLiteral("Unpack!"));

        // Tab: tool bar, filter, the Folders toggle, grid, preview.
        QVERIFY(Activate(window));
        window->openButton->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), window->openButton);
        const QList<QWidget*> order{window->unpackButton, window->filterField, window->foldersButton, window->grid};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(window->grid, Qt::Key_F3);
        QTRY_VERIFY(window->previewView->isVisible());
        QTest::keyClick(window->grid, Qt::Key_Tab);
        QVERIFY(window->previewView->isAncestorOf(QApplication::focusWidget()));
    }

    void EnterOpensTheCurrentFile() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WideValues(dir.path()));
        QVERIFY(Activate(window));
        window->grid->setFocus();
        window->grid->setCurrentIndex(window->grid->model()->index(5, 1));
        OpenedFiles opened;
        DialogAnswers answers;
        QTest::keyClick(window->grid, Qt::Key_Return);
        QTRY_COMPARE(opened.Urls().size(), 1);
        QCOMPARE(fs::path(opened.Urls().first().toLocalFile().toStdString()).filename(), fs::path(LongName).filename());
        // Enter in the filter field opens nothing.
        QTest::keyClick(window->filterField, Qt::Key_Return);
        QTest::qWait(20);
        QCOMPARE(opened.Urls().size(), 1);
    }

    void ThePreviewKeepsTheUsersShareAndNoNameWidensTheWindow() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WideValues(dir.path()));
        window->grid->setCurrentIndex(window->grid->model()->index(5, 1));
        QVERIFY(Activate(window));
        QTest::keyClick(window->grid, Qt::Key_F3);
        QTRY_VERIFY(window->previewView->heading->text().contains(QStringLiteral("-end.h")));
        QTest::qWait(50);
        QCOMPARE(window->frameGeometry().width(), 500);
        QVERIFY(window->previewDock->width() < 300);
        const double share = static_cast<double>(window->previewDock->width()) / window->width();
        // Maximized and restored, the pane grows and shrinks with the window; the grid keeps its part.
        window->resize(1400, 800);
        QTRY_VERIFY(qAbs(window->previewDock->width() - share * 1400) < 20);
        window->resize(500, 500);
        QTRY_VERIFY(qAbs(window->previewDock->width() - share * 500) < 12);
        QVERIFY(window->grid->width() > 250);
    }

    void TheStatusBarCutsTheNameAndKeepsStopAndTheCounterWhole() {
        TestDir dir;
        FixturePackage package;
        std::string big(3'000'000, '\0');
        for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 251);
        package.Add(StoredFile(LongName, big)).Add(StoredFile(LongName + "2", big));
        fs::create_directory(dir / "out");
        Window window;
        OpenFromDialog(window, package.WriteTo(dir / "long.zuv"));
        bool checked = false;
        connect(window->windowStatusBar, &QStatusBar::messageChanged, window.get(), [&](const QString& text) {
            if (!window->stopButton->isVisible() || !text.startsWith(QStringLiteral("Extracting File: "))) return;
            QStatusBar* bar = window->windowStatusBar;
            QVERIFY(text.contains(QChar(0x2026)));
            QVERIFY(text.endsWith(QStringLiteral("-end.h")) || text.endsWith(QStringLiteral("-end.h2")));
            QVERIFY(bar->fontMetrics().horizontalAdvance(text) < window->fileCount->x());
            QVERIFY(window->stopButton->geometry().right() < bar->width());
            QVERIFY(window->fileCount->width() >= window->fileCount->sizeHint().width());
            QVERIFY(bar->accessibleName().endsWith(QString::fromStdString(LongName)) ||
                    bar->accessibleName().endsWith(QString::fromStdString(LongName + "2")));
            checked = true;
        });
        DialogAnswers answers;
        answers.Choose(dir / "out" / "just_select_the_directory");
        window.ClickUnpack();
        QVERIFY(checked);
    }

    void TheWindowOpensOnAScreenTooSmallForItsDesign() {
        struct Case {
            QRect designed, available, fitted;
        };
        const QList<Case> cases{
            {{348, 192, 500, 500}, {0, 0, 1920, 1040}, {348, 192, 500, 500}},
            // 1024 x 768 at 200 percent: 512 x 384, less a panel.
            {{348, 192, 500, 500}, {0, 0, 512, 360}, {6, 0, 500, 360}},
            {{348, 192, 500, 500}, {0, 0, 400, 300}, {0, 0, 400, 300}},
        };
        for (const Case& each : cases) QCOMPARE(FitOnScreen(each.designed, each.available), each.fitted);
    }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
