// Taking stored files out through the grid's context menu and by dragging a row: the menu's items and
// its three ways in, the extract items' destination dialog and output tree, "Open" with its question,
// "Copy name", and the file a drag offers.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::DialogAnswers;
using window_test::FileUrl;
using window_test::MenuAnswer;
using window_test::OpenedFiles;
using window_test::Native;
using window_test::OpenFromDialog;
using window_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

std::string NestedPackage() {
    return FixturePackage().Add(StoredFile("x.txt", "x")).Bytes();
}

// Five entries in table order: row 0 maps/a.map, 1 maps/b.map, 2 docs/R&D notes.txt, 3
// tools/run.sh, 4 inner/nested.zuv. Every test addresses rows by these indexes. The "&" must
// appear unchanged in the menu texts expected later.
fs::path WritePackage(const fs::path& dir) {
    FixturePackage package;
    package.Add(StoredFile("maps/a.map", "map a"))
        .Add(StoredFile("maps/b.map", "map b"))
        .Add(StoredFile("docs/R&D notes.txt", "notes"))
        .Add(StoredFile("tools/run.sh", "#!/bin/sh\necho hi\n"))
        .Add(StoredFile("inner/nested.zuv", NestedPackage()));
    // The package is named data.zuv, so extraction lands in a folder called "data" below the
    // chosen destination, as the paths checked in the extract test show.
    return package.WriteTo(dir / "data.zuv");
}

// Clicks the centre of column 1 (the file name) rather than column 0, because the numbering column
// is never selected.
void MakeCurrent(const Window& window, int row) {
    QTableView* grid = window->grid;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(row, 1)).center());
}

}  // namespace

class TakeOutTest : public QObject {
    Q_OBJECT
private slots:
    // Right-clicking row 2 both opens the menu and makes that row current, as checked below. The
    // MenuAnswer gets an empty text, so no item is named to be picked here; only the menu's item
    // texts are read.
    void MenuHoldsTheItemsOfTheRowItIsOpenedOn() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        {
            // Nothing is filtered yet, so the menu has four items and no "shown files" item;
            // compare the five items expected under the filter further down.
            MenuAnswer menu{QString()};
            window.RightClickRow(2);
            QCOMPARE(menu.Texts(), QStringList({QStringLiteral("Extract \"R&D notes.txt\"\u2026"),
                                                QStringLiteral("Open \"R&D notes.txt\""), QStringLiteral("Preview"),
                                                QStringLiteral("Copy name")}));
            QCOMPARE(window.CurrentRow(), 2);
        }
        // With a filter: the shown files too. The Menu key and Shift+F10 open it on the current row.
        window.TypeFilter(QStringLiteral("*.map"));
        // Under the "*.map" filter only a.map and b.map are left, at rows 0 and 1, so row 1 here
        // is b.map.
        MakeCurrent(window, 1);
        // Key clicks reach the grid only in an active window; qWaitForWindowActive fails the test
        // when activation does not happen in time.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->grid->setFocus();
        // Runs twice with a fresh MenuAnswer each time: first with a keyboard-reason context menu
        // event, then with Shift+F10. Both must give the same items for the current row.
        for (const bool menuKey : {true, false}) {
            MenuAnswer menu{QString()};
            if (menuKey) {
                // The window system turns the Menu key into a menu event from the keyboard, placed
                // wherever it likes: the menu is the current row's all the same.
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                        window->grid->viewport()->mapToGlobal(QPoint(5, 5)));
                // sendEvent delivers the event at once, so the menu has already been answered when
                // the check below runs.
                QApplication::sendEvent(window->grid->viewport(), &event);
            } else {
                QTest::keyClick(window->grid, Qt::Key_F10, Qt::ShiftModifier);
            }
            QVERIFY(menu.Shown());
            // The extra "2 shown files" item counts the rows the filter leaves, and it comes
            // between the single-file extract item and Open.
            QCOMPARE(menu.Texts(), QStringList({QStringLiteral("Extract \"b.map\"\u2026"),
                                                QStringLiteral("Extract 2 shown files\u2026"),
                                                QStringLiteral("Open \"b.map\""), QStringLiteral("Preview"),
                                                QStringLiteral("Copy name")}));
        }
    }

    // Exercises both extract items. Each writes only the chosen entries, keeps their stored
    // folders, and places them below a folder named after the package.
    void ExtractItemsWriteTheChosenEntriesBelowThePackageFolder() {
        TestDir dir;
        // Both destination folders are created beforehand; the destination dialog only gets a file
        // name inside each of them.
        fs::create_directories(dir / "one");
        fs::create_directories(dir / "shown");
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        {
            DialogAnswers answers;
            // The name after the folder is never created; only its folder decides where the output
            // goes, here one/data.
            answers.Choose(dir / "one" / "just_select_the_directory");
            MenuAnswer menu{QStringLiteral("Extract \"b.map\"\u2026")};
            window.RightClickRow(1);
            // Exactly one file dialog and no message box: the extract item opened the destination
            // dialog and nothing else.
            QCOMPARE(answers.FileDialogsSeen(), 1);
            QCOMPARE(answers.Seen().at(0).name, QString::fromLatin1(design_names::DestinationDialog));
            QCOMPARE(answers.MessageTexts(), QStringList());
        }
        // Only b.map is written, under maps/ as stored. Its sibling and the other folders stay
        // absent.
        QCOMPARE(ReadFileBytes(dir / "one" / "data" / "maps" / "b.map"), "map b");
        QVERIFY(!fs::exists(dir / "one" / "data" / "maps" / "a.map"));
        QVERIFY(!fs::exists(dir / "one" / "data" / "docs"));

        // "map" without a wildcard still matches just the two .map rows, which gives the "2 shown
        // files" item.
        window.TypeFilter(QStringLiteral("map"));
        {
            DialogAnswers answers;
            answers.Choose(dir / "shown" / "just_select_the_directory");
            MenuAnswer menu{QStringLiteral("Extract 2 shown files\u2026")};
            // The click lands on row 0, but the chosen item covers both shown rows. The
            // filtered-out tools/run.sh must not be written.
            window.RightClickRow(0);
        }
        QCOMPARE(ReadFileBytes(dir / "shown" / "data" / "maps" / "a.map"), "map a");
        QCOMPARE(ReadFileBytes(dir / "shown" / "data" / "maps" / "b.map"), "map b");
        QVERIFY(!fs::exists(dir / "shown" / "data" / "tools"));
        // The status counts the files written and names the output folder in native form.
        QCOMPARE(window.Status(), QStringLiteral("2 files unpacked into ") + Native(dir / "shown" / "data"));
    }

    // The clipboard gets the full stored name, folder included, not the bare file name that the
    // menu items show.
    void CopyNamePutsTheStoredNameOnTheClipboard() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        MenuAnswer menu{QStringLiteral("Copy name")};
        window.RightClickRow(2);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("docs/R&D notes.txt"));
    }

    // Opening a file that is not a program asks nothing (no dialog is seen). It writes one copy,
    // named like the entry, below the window's temporary folder, and that copy holds the entry's
    // bytes.
    void OpenTakesTheFileOutAndOpensIt() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        OpenedFiles opened;
        DialogAnswers answers;
        MenuAnswer menu{QStringLiteral("Open \"a.map\"")};
        window.RightClickRow(0);
        QCOMPARE(answers.Seen().size(), 0);
        const QList<QUrl> urls = opened.Urls();
        QCOMPARE(urls.size(), 1);
        const fs::path file = urls.at(0).toLocalFile().toStdString();
        QCOMPARE(ReadFileBytes(file), "map a");
        QCOMPARE(file.filename(), fs::path("a.map"));
        const fs::path privateFolder = window->Core().TemporaryFolder().Path();
        // Without this check, starts_with on an empty prefix would pass for any path.
        QVERIFY(!privateFolder.empty());
        QVERIFY(file.string().starts_with(privateFolder.string()));
        // The window's close removes the private folder.
        window->close();
        QVERIFY(!fs::exists(privateFolder));
    }

    // The answers are stored as int and cast back to QMessageBox::StandardButton in the test. Row
    // "no" expects 0 opened files and row "yes" expects 1.
    void OpeningAProgramAsksFirstAndNoIsTheDefault_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("opened");
        QTest::newRow("no") << int(QMessageBox::No) << 0;
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
    }
    // tools/run.sh (row 3) triggers a warning question with Yes and No buttons and No as the
    // default. The number of files handed over for opening follows the answer.
    void OpeningAProgramAsksFirstAndNoIsTheDefault() {
        QFETCH(int, answer);
        QFETCH(int, opened);
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        OpenedFiles files;
        DialogAnswers answers;
        answers.AnswerQuestion(static_cast<QMessageBox::StandardButton>(answer));
        MenuAnswer menu{QStringLiteral("Open \"run.sh\"")};
        window.RightClickRow(3);
        QCOMPARE(answers.Seen().size(), 1);
        const window_test::SeenDialog& question = answers.Seen().at(0);
        QCOMPARE(question.title, QStringLiteral("ZUV Unpacker"));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QVERIFY(question.text.contains(QStringLiteral("run.sh")));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(files.Urls().size(), opened);
    }

    // Drags row 4 (the nested package) out of the grid and drops it back on the window in the
    // middle of the drag.
    void DragOffersTheTakenOutFileAndADropOnTheWindowOpensNothing() {
        TestDir dir;
        const fs::path package = WritePackage(dir.path());
        Window window;
        OpenFromDialog(window, package);
        QTableView* grid = window->grid;
        const QPoint start = grid->visualRect(grid->model()->index(4, 1)).center();

        QList<QUrl> offered;
        // Starts at true, so the check that it ends false passes only if the drop actually ran and
        // was refused.
        bool dropTaken = true;
        // FileDragStarting hands over the QDrag before the drag runs, which lets its MIME data be
        // read here.
        connect(window.get(), &MainWindow::FileDragStarting, window.get(), [&](QDrag* drag) {
            offered = drag->mimeData()->urls();
            QVERIFY(drag->mimeData()->hasFormat(QStringLiteral("text/uri-list")));
            // The nested package dropped straight back onto the window.
            dropTaken = window.Drop(offered);
        });
        // Press, a short move, then a move of 40 x 10 pixels from the press point: the second move
        // goes far enough to start the drag.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(grid->viewport(), start + QPoint(4, 0));
        QTest::mouseMove(grid->viewport(), start + QPoint(40, 10));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 10));

        QCOMPARE(offered.size(), 1);
        QVERIFY(offered.at(0).isLocalFile());
        const fs::path file = offered.at(0).toLocalFile().toStdString();
        QCOMPARE(file.filename(), fs::path("nested.zuv"));
        QVERIFY(file.string().starts_with(window->Core().TemporaryFolder().Path().string()));
        QCOMPARE(ReadFileBytes(file), NestedPackage());
        QVERIFY(!dropTaken);
        // Lets any work the drop posted run before checking that the listing did not change.
        QCoreApplication::processEvents();
        // Still the package that was opened, listed as it was.
        QCOMPARE(window.ListedPackage(), Native(package));
        QCOMPARE(window.Rows(), 5);
    }

    // Builds a multi-row selection with the mouse and the keyboard. The menu then extracts exactly
    // the selected rows, and a drag offers exactly them.
    void CtrlShiftAndCtrlASelectRowsThatTheMenuAndADragTakeOut() {
        TestDir dir;
        fs::create_directories(dir / "chosen");
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        QTableView* grid = window->grid;
        // Clicks column 1 of a row with the given modifiers; a Shift click extends from the
        // current row and a Ctrl click adds one row.
        const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                              grid->visualRect(grid->model()->index(row, 1)).center());
        };
        // Row 0, Shift-click to row 2, Ctrl-click row 4: four rows, the current one the last clicked.
        click(0, Qt::NoModifier);
        click(2, Qt::ShiftModifier);
        click(4, Qt::ControlModifier);
        // Rows 0, 1 and 2 from the Shift range plus row 4 from the Ctrl click make four rows; row
        // 3 (run.sh) stays out.
        QCOMPARE(window->Core().Selection().RowCount(), 4);
        QCOMPARE(window.CurrentRow(), 4);
        // The grid shows each of them selected whole: every body cell of the row (the numbering column is
        // never selected).
        const auto shownSelected = [grid] {
            QList<int> rows;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->selectionModel()->isRowSelected(row)) rows << row;
            return rows;
        };
        QCOMPARE(shownSelected(), QList<int>({0, 1, 2, 4}));
        // Each selected row counts all columns except the numbering one: with 6 columns that is 4
        // × 5 = 20 indexes.
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 4 * (grid->model()->columnCount() - 1));
        {
            // A right click inside the selection keeps it.
            DialogAnswers answers;
            answers.Choose(dir / "chosen" / "x");
            MenuAnswer menu{QStringLiteral("Extract 4 selected files\u2026")};
            // Row 1 lies inside the selection, so the menu offers the selection; its second item
            // names the count of 4.
            window.RightClickRow(1);
            QCOMPARE(menu.Texts().at(1), QStringLiteral("Extract 4 selected files\u2026"));
            QCOMPARE(answers.MessageTexts(), QStringList());
        }
        // Each of the four selected entries is written below chosen/data with its stored folders;
        // the unselected tools/run.sh is not.
        for (const char* name : {"maps/a.map", "maps/b.map", "docs/R&D notes.txt", "inner/nested.zuv"})
            QVERIFY2(fs::exists(dir / "chosen" / "data" / name), name);
        QVERIFY(!fs::exists(dir / "chosen" / "data" / "tools"));

        // A click makes one row the selection; Shift+Up adds the row above, then Ctrl+A takes all; a drag
        // offers every file, by URL and as text.
        click(3, Qt::NoModifier);
        QCOMPARE(window->Core().Selection().RowCount(), 1);
        grid->setFocus();
        // Shift+Up moves the current row to 2 and extends the selection from 3, giving rows 2 and
        // 3.
        QTest::keyClick(grid, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(window->Core().Selection().RowCount(), 2);
        QCOMPARE(shownSelected(), QList<int>({2, 3}));
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window->Core().Selection().RowCount(), 5);
        // All five rows selected: 5 × 5 = 25 indexes with 6 columns.
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 5 * (grid->model()->columnCount() - 1));
        QList<QUrl> offered;
        QString text;
        connect(window.get(), &MainWindow::FileDragStarting, window.get(), [&](QDrag* drag) {
            offered = drag->mimeData()->urls();
            text = drag->mimeData()->text();
        });
        const QPoint start = grid->visualRect(grid->model()->index(1, 1)).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(grid->viewport(), start + QPoint(4, 0));
        QTest::mouseMove(grid->viewport(), start + QPoint(40, 10));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 10));
        // Every selected entry is offered, in table order, each as a local file named like the
        // entry.
        QCOMPARE(offered.size(), 5);
        QStringList names;
        for (const QUrl& url : offered) names << QString::fromStdString(fs::path(url.toLocalFile().toStdString()).filename().string());
        QCOMPARE(names, QStringList({"a.map", "b.map", "R&D notes.txt", "run.sh", "nested.zuv"}));
        // The text form has one line per offered file, so splitting on newlines gives 5 parts.
        QCOMPARE(text.split(QLatin1Char('\n')).size(), 5);
        // Index 3 is run.sh, whose copy keeps the stored bytes exactly, newlines included.
        QCOMPARE(ReadFileBytes(offered.at(3).toLocalFile().toStdString()), "#!/bin/sh\necho hi\n");
    }
};

QTEST_MAIN(TakeOutTest)
#include "take_out_test.moc"
