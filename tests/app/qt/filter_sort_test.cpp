// Finding and ordering stored files through the real controls: the filter field in the tool bar, its
// keys, and the header's clicks; rows keep their entry's number and the current entry.
#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/qt/grid_header.h"
#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::OpenFromDialog;
using window_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

// Five entries whose names, sizes and compressed sizes sort differently from table order.
fs::path WritePackage(const fs::path& dir) {
    // Table numbers follow the order of the Add calls: 1 Beta.map (300 bytes), 2 readme.txt (1), 3
    // alpha.MAP (5000), 4 wall.png (10), 5 gamma.map (20). A size sort therefore numbers the rows
    // 2, 4, 5, 1, 3, and a name sort that ignores case puts alpha before Beta.
    FixturePackage package;
    package.Add(StoredFile("maps/Beta.map", std::string(300, 'b')))
        .Add(StoredFile("readme.txt", "r"))
        .Add(StoredFile("maps/alpha.MAP", std::string(5000, 'a')))
        .Add(StoredFile("textures/wall.png", "0123456789"))
        .Add(StoredFile("maps/gamma.map", std::string(20, 'g')));
    // The package lands inside the caller's TestDir, so each test gets its own file.
    return package.WriteTo(dir / "data.zuv");
}

}  // namespace

// Each slot builds its own Window and package, so no test depends on the filter, sort or focus
// that another left behind.
class FilterSortTest : public QObject {
    Q_OBJECT
private slots:
    // Needs no package: the field exists and shows before anything is opened.
    void FilterFieldSitsInTheToolBarAfterTheButtons() {
        Window window;
        QLineEdit* filter = window->filterField;
        QCOMPARE(filter->parentWidget(), window->toolBar);
        QCOMPARE(filter->accessibleName(), QStringLiteral("Filter"));
        QCOMPARE(filter->placeholderText(), QStringLiteral("Filter names"));
        QVERIFY(filter->isVisible());
        // The field's left edge must lie past the Unpack button's right edge, so the field comes
        // after the buttons in the bar.
        QVERIFY(filter->x() > window->unpackButton->geometry().right());
    }

    // Each row gives the typed text, the number column expected after filtering, and the status
    // line that counts the shown rows against all five.
    void TypingShowsTheMatchingRowsWithTheirNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("status");
        // A substring, in any case of ASCII letters.
        QTest::newRow("substring") << "MAP" << QStringList{"1.", "3.", "5."} << "3 of 5 stored files shown";
        // A shell pattern over the whole name: "*" also matches "/".
        QTest::newRow("pattern") << "*.map" << QStringList{"1.", "3.", "5."} << "3 of 5 stored files shown";
        // Matches Beta.map and alpha.MAP but not gamma.map: the class [ab] also matches the
        // capital B, so letter case is ignored inside a class too.
        QTest::newRow("class") << "maps/[ab]*" << QStringList{"1.", "3."} << "2 of 5 stored files shown";
        QTest::newRow("one") << "wall" << QStringList{"4."} << "1 of 5 stored files shown";
        // No match still reports the total, so the status reads "0 of 5" rather than going back to
        // "Ready".
        QTest::newRow("none") << "zzz" << QStringList{} << "0 of 5 stored files shown";
    }
    // Rows keep their entry's table number after filtering, so column 0 shows which entries
    // matched.
    void TypingShowsTheMatchingRowsWithTheirNumbers() {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QFETCH(QString, status);
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));

        window.TypeFilter(text);
        QCOMPARE(window.Column(0), numbers);
        QCOMPARE(window.Status(), status);
        // The status bar's accessible name carries the same text as the visible message.
        QCOMPARE(window->windowStatusBar->accessibleName(), status);
    }

    void CtrlFFocusesTheFilterAndEscEmptiesIt() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        // Keys go only to the active window; a dialog that has just closed can leave none active.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The grid holding focus after Open is the starting point, so Ctrl+F is sent from the grid
        // and not from the field.
        QVERIFY(window->grid->hasFocus());

        QTest::keyClick(window->grid, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(window->filterField->hasFocus());
        QTest::keyClicks(window->filterField, QStringLiteral("txt"));
        // Only readme.txt contains "txt".
        QCOMPARE(window.Rows(), 1);

        QTest::keyClick(window->filterField, Qt::Key_Escape);
        QCOMPARE(window->filterField->text(), QString());
        QCOMPARE(window.Rows(), 5);
        // With the filter emptied, the status drops the "N of M" count and shows "Ready".
        QCOMPARE(window.Status(), QStringLiteral("Ready"));
        // Esc without a filter changes nothing.
        QTest::keyClick(window->grid, Qt::Key_Escape);
        QCOMPARE(window.Rows(), 5);
    }

    void HeaderClicksSortReverseAndRestore() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        const QStringList tableOrder{"1.", "2.", "3.", "4.", "5."};

        // Names as a file manager sorts them: folders first, case ignored.
        window.ClickHeader(1);
        // Folders come first (maps/ before textures/), root files last, and alpha sorts before
        // Beta even though the capital B would come first by code point.
        QCOMPARE(window.Column(1),
                 QStringList({"maps/alpha.MAP", "maps/Beta.map", "maps/gamma.map", "textures/wall.png", "readme.txt"}));
        QVERIFY(window->grid->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(window->grid->horizontalHeader()->sortIndicatorSection(), 1);
        // A second click on the same heading reverses the order, so readme.txt moves to the top.
        window.ClickHeader(1);
        QCOMPARE(window.Column(1).first(), QStringLiteral("readme.txt"));

        // Sizes as numbers: 20 before 300 before 5000.
        window.ClickHeader(5);
        QCOMPARE(window.Column(5), QStringList({"1", "10", "20", "300", "5000"}));
        // The number column moves with the rows, keeping each entry's original number: 1 byte is
        // entry 2, 10 is entry 4, and so on.
        QCOMPARE(window.Column(0), QStringList({"2.", "4.", "5.", "1.", "3."}));

        // "Compressed" stays whole beside the sort mark.
        window.ClickHeader(4);
        // The horizontal header is expected to be the app's GridHeader, so LabelRoom and TextWidth
        // can be asked of it.
        const auto* header = static_cast<const GridHeader*>(window->grid->horizontalHeader());
        QVERIFY(header->LabelRoom(4, header->sectionSize(4)) >= header->TextWidth(4));

        // A click on the number column returns to table order and hides the sort mark, not sorting
        // by number.
        window.ClickHeader(0);
        QCOMPARE(window.Column(0), tableOrder);
        QVERIFY(!window->grid->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(window.Status(), QStringLiteral("Ready"));
    }

    void SortAndFilterTogetherKeepTheCurrentEntry() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        // Row 2, column 3 in table order is entry 3, alpha.MAP.
        QTest::mouseClick(window->grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          window->grid->visualRect(window->grid->model()->index(2, 3)).center());
        QCOMPARE(window.Cell(window.CurrentRow(), 1), QStringLiteral("maps/alpha.MAP"));

        window.ClickHeader(5);
        // The first click sorts sizes up and the second reverses them, so alpha.MAP with 5000
        // bytes moves to row 0 and stays current.
        window.ClickHeader(5);
        QCOMPARE(window.Cell(window.CurrentRow(), 1), QStringLiteral("maps/alpha.MAP"));
        QCOMPARE(window.CurrentRow(), 0);
        window.TypeFilter(QStringLiteral("map"));
        // Of the three .map files left, sizes run down in the descending sort still in effect:
        // 5000, 300, 20.
        QCOMPARE(window.Column(5), QStringList({"5000", "300", "20"}));
        QCOMPARE(window.Cell(window.CurrentRow(), 1), QStringLiteral("maps/alpha.MAP"));
        // A click selects the row under it, never a column, and makes the clicked cell current.
        const QModelIndexList selected = window->grid->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), window.CurrentRow());
        // The current column stays the clicked one (3), even though the selection covers the whole
        // row.
        QCOMPARE(window->grid->currentIndex().column(), 3);
    }

    void DraggingABorderResizesWithoutSorting() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        QHeaderView* header = window->grid->horizontalHeader();
        const int before = header->sectionSize(2);
        // The last pixel of section 2 in viewport coordinates, where a press grabs the resize
        // handle instead of clicking the heading.
        const int border = header->sectionViewportPosition(2) + before - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border, y));
        QTest::mouseMove(header->viewport(), QPoint(border + 40, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border + 40, y));
        // The drag of 40 pixels widens the section by exactly 40.
        QCOMPARE(header->sectionSize(2), before + 40);
        QCOMPARE(window.Column(0), QStringList({"1.", "2.", "3.", "4.", "5."}));
        // A resize must not count as a header click: table order stays and no sort mark appears.
        QVERIFY(!header->isSortIndicatorShown());
    }
};

// QTEST_MAIN supplies main and runs every private slot; the .moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(FilterSortTest)
#include "filter_sort_test.moc"
