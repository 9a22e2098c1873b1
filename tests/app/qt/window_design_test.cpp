// The window as it starts: its design, the state before any package is opened, and the failure text.
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/qt/image_list.h"
#include "app/qt/screen_fit.h"
#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::DialogAnswers;
using window_test::Window;

class WindowDesignTest : public QObject {
    Q_OBJECT
private slots:
    // A fresh window shows the header and one empty row numbered "1.". The numbering column's
    // heading is empty, Unpack starts disabled and Open enabled, and drops are accepted.
    void StartsWithHeaderRowAndOneNumberedRow() {
        Window window;
        QCOMPARE(window->windowTitle(), QStringLiteral("ZUV Unpacker"));
        QCOMPARE(window.Rows(), 1);
        QCOMPARE(window.Row(0), QStringList({"1.", "", "", "", "", ""}));
        const QAbstractItemModel* cells = window->grid->model();
        QStringList headers;
        for (int column = 0; column < cells->columnCount(); ++column)
            headers << cells->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, QStringList({"", "Filename", "Version", "Offset", "Compressed", "Size"}));
        QCOMPARE(window.Status(), QStringLiteral("Ready"));
        QVERIFY(window->openButton->isEnabled());
        QVERIFY(!window->unpackButton->isEnabled());
        QVERIFY(window->acceptDrops());
    }

    void LaysOutTheDesign() {
        Window window;
        // QTRY_COMPARE keeps polling because the window system may apply the frame size after
        // show.
        QTRY_COMPARE(window->frameGeometry().size(), QSize(500, 500));
        // The design's place, where the screen holds the window there (the off-screen one of 800 x 600
        // does not: it is centred on it).
        const QRect available = window->screen()->availableGeometry();
        // The expected top-left is the design rectangle passed through FitOnScreen against the
        // screen's available area, so the check holds on screens too small for the design
        // position.
        QCOMPARE(window->frameGeometry().topLeft(), FitOnScreen(QRect(348, 192, 500, 500), available).topLeft());

        QCOMPARE(window->toolBar->height(), 38);
        QVERIFY(!window->toolBar->isMovable());
        // 57 x 36, wider only where the caption needs it; the caption is never elided.
        for (const QToolButton* button : {window->openButton, window->unpackButton}) {
            QCOMPARE(button->height(), 36);
            QVERIFY2(button->width() >= 57, qPrintable(button->text()));
            // The button's usable width is its width minus the style's frame on both sides; the
            // caption must fit there without elision.
            const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            const int room = button->width() - 2 * frame;
            QCOMPARE(button->fontMetrics().elidedText(button->text(), Qt::ElideMiddle, room), button->text());
            // Only when the caption plus both frames plus 4 pixels fits into 57 must the width be
            // exactly 57; for example an advance of 45 with frames of 2 gives 53, so 57 is
            // required.
            if (button->fontMetrics().horizontalAdvance(button->text()) + 2 * frame + 4 <= 57)
                QCOMPARE(button->width(), 57);
        }
        QCOMPARE(window->separator->width(), 8);
        // Left to right inside the bar's one-pixel edge: "Open ZUV" at 0, the separator right after it
        // (at 57 where the caption fits the design's width), then "Unpack!", then the filter.
        QCOMPARE(window->separator->x() - window->openButton->x(), window->openButton->width());
        QCOMPARE(window->unpackButton->x() - window->separator->x(), 8);
        QVERIFY(window->filterField->x() > window->unpackButton->geometry().right());
        QVERIFY(window->filterField->geometry().bottom() < window->toolBar->height());
        QCOMPARE(window->openButton->text(), QStringLiteral("Open ZUV"));
        QCOMPARE(window->unpackButton->text(), QStringLiteral("Unpack!"));
        QCOMPARE(window->openButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

        const QTableView* grid = window->grid;
        QCOMPARE(grid->model()->columnCount(), 6);
        // Each number column as wide as its heading needs ("Compressed" whole); the name has the rest,
        // at least the design's 64.
        const QHeaderView* header = grid->horizontalHeader();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        int columns = 0;
        for (int column = 0; column < 6; ++column) {
            const QString text = grid->model()->headerData(column, Qt::Horizontal).toString();
            const int needed = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
            QVERIFY2(grid->columnWidth(column) >= needed, qPrintable(text));
            columns += grid->columnWidth(column);
        }
        QVERIFY(grid->columnWidth(1) >= 64);
        QCOMPARE(columns, grid->viewport()->width());
        QCOMPARE(grid->rowHeight(0), 20);
        QCOMPARE(grid->horizontalHeader()->height(), 20);
        QCOMPARE(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(window->windowStatusBar->isSizeGripEnabled());

        // The grid takes all the room between tool bar and status bar, also after a resize.
        window->resize(700, 600);
        QTRY_COMPARE(window->size(), QSize(700, 600));
        QCOMPARE(grid->width(), 700);
        // QRect::bottom() is top + height − 1, hence the +1 when checking that the grid touches
        // the tool bar above it and the status bar below it.
        QCOMPARE(grid->geometry().top(), window->toolBar->geometry().bottom() + 1);
        QCOMPARE(grid->geometry().bottom() + 1, window->windowStatusBar->geometry().top());
        QCOMPARE(window->toolBar->width(), 700);
    }

    // The numbering column fits the listing's highest number ("100.").
    void EntryNumbersAreShownWhole() {
        // One hundred empty entries make row 99 carry the widest number, "100.".
        zuv::testing::TestDir dir;
        zuv::testing::FixturePackage package;
        for (int i = 0; i < 100; ++i) package.Add(zuv::testing::EmptyFile("f" + std::to_string(i)));
        Window window;
        DialogAnswers answers;
        answers.Choose(package.WriteTo(dir / "many.zuv"));
        window.ClickOpen();
        QCOMPARE(window.Rows(), 100);
        const QTableView* grid = window->grid;
        // The margin is the focus frame's horizontal margin plus one, on each side; the number
        // must fit the remaining column width without being elided.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        const QString widest = window.Cell(99, 0);
        QCOMPARE(widest, QStringLiteral("100."));
        QCOMPARE(grid->fontMetrics().elidedText(widest, Qt::ElideRight, grid->columnWidth(0) - 2 * margin), widest);
    }

    // The disabled Unpack icon draws image 2 of the disabled list and the normal Open icon draws
    // image 0 of the normal list. Both lists hold three 16 × 16 images, and converting to ARGB32
    // keeps pixel-format differences out of the comparison.
    void DisabledUnpackShowsItsGreyPicture() {
        Window window;
        const QImage shown = window->unpackButton->icon().pixmap(16, QIcon::Disabled).toImage();
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                 window->disabledPictures->Image(2).toImage().convertToFormat(QImage::Format_ARGB32));
        const QImage normal = window->openButton->icon().pixmap(16, QIcon::Normal).toImage();
        QCOMPARE(normal.convertToFormat(QImage::Format_ARGB32),
                 window->pictures->Image(0).toImage().convertToFormat(QImage::Format_ARGB32));
        for (const ImageList* list : {window->pictures, window->disabledPictures}) {
            QCOMPARE(list->Count(), 3);
            for (int i = 0; i < 3; ++i) QCOMPARE(list->Image(i).size(), QSize(16, 16));
        }
    }

    void ClickOnDisabledUnpackDoesNothing() {
        Window window;
        DialogAnswers answers;
        window.ClickUnpack();
        // Gives any posted work from the click a chance to run before checking that nothing
        // happened.
        QCoreApplication::processEvents();
        QCOMPARE(answers.Seen().size(), 0);
        QCOMPARE(window.Status(), QStringLiteral("Ready"));
    }

    // The failure message names the control by its objectName.
    void EveryControlHasAnAccessibleName() {
        Window window;
        for (QWidget* control : std::initializer_list<QWidget*>{window->toolBar, window->openButton, window->separator,
                                                                window->unpackButton, window->grid,
                                                                window->windowStatusBar})
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }

    // An exception escaping a command shows one critical box with an OK button, whose text is the
    // exception message plus a period. The next command still runs afterwards.
    void EscapedFailureEndsInTheStopBoxAndTheWindowCarriesOn() {
        Window window;
        DialogAnswers answers;
        bool ranOn = false;
        window->Core().RunCommand([] { throw std::runtime_error("Stream read error"); });
        window->Core().RunCommand([&] { ranOn = true; });
        QCOMPARE(answers.Seen().size(), 1);
        const window_test::SeenDialog& box = answers.Seen().at(0);
        QCOMPARE(box.title, QStringLiteral("ZUV Unpacker"));
        QCOMPARE(box.text, QStringLiteral("Stream read error."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(ranOn);
    }
};

QTEST_MAIN(WindowDesignTest)
#include "window_design_test.moc"
