// The preview pane in the real Qt window, off screen: hidden at start, F3, Space on the grid and the
// context menu's "Preview" show or hide it, and it follows the current row as the arrow keys move it.
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

#include "app/qt/preview_pane.h"
#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using namespace window_test;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;

class PreviewWindowTest : public QObject {
    Q_OBJECT
private slots:
    void paneFollowsTheGridAndItsKeys() {
        zuv::testing::TestDir dir;
        zuv::testing::FixturePackage package;
        package.Add(StoredFile("pictures/good.png", ReadFileBytes(std::filesystem::path(ZUV_TEST_IMAGES) / "good.png")))
            .Add(StoredFile("notes.txt", "first line\n"))
            .Add(StoredFile("data.bin", std::string("\x00\x01\x02", 3)));
        const auto path = package.WriteTo(dir / "p.zuv");

        Window window;
        {
            DialogAnswers answers;
            answers.Choose(path);
            window.ClickOpen();
        }
        QCOMPARE(window.Rows(), 3);
        auto* pane = window->findChild<PreviewPaneView*>();
        QVERIFY(pane);
        QCOMPARE(pane->accessibleName(), QString("Preview"));
        QVERIFY(!pane->isVisible());

        // F3 shows the current row's file: the picture, described.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->grid->setFocus();
        QTest::keyClick(window->grid, Qt::Key_F3);
        QVERIFY(pane->isVisible());
        QTRY_VERIFY(pane->heading->text().startsWith("pictures/good.png: "));
        QVERIFY(pane->picture->isVisible());
        QCOMPARE(pane->picture->accessibleDescription(), QString::fromUtf8("PNG image, 256 × 128"));
        // Right of the grid, in the window's own coordinates.
        const int gridRight = window->grid->mapTo(window.get(), QPoint(window->grid->width(), 0)).x();
        QVERIFY(pane->mapTo(window.get(), QPoint(0, 0)).x() >= gridRight);

        // The arrow keys move the current row, and the pane with it once the keys rest.
        QTest::keyClick(window->grid, Qt::Key_Down);
        QTRY_VERIFY(pane->heading->text().startsWith("notes.txt: "));
        QCOMPARE(pane->text->toPlainText(), QString("first line\n"));
        QTest::keyClick(window->grid, Qt::Key_Down);
        QTRY_VERIFY(pane->text->toPlainText().startsWith("00000000  00 01 02"));

        // Space on the grid hides and shows it.
        QTest::keyClick(window->grid, Qt::Key_Space);
        QVERIFY(!pane->isVisible());
        QTest::keyClick(window->grid, Qt::Key_Up);  // followed while hidden: nothing is read
        QTest::keyClick(window->grid, Qt::Key_Space);
        QVERIFY(pane->isVisible());
        QTRY_VERIFY(pane->heading->text().startsWith("notes.txt: "));

        // The context menu's "Preview" hides it, and shows it again on the row it was opened on.
        {
            MenuAnswer menu("Preview");
            window.RightClickRow(0);
            QVERIFY(menu.Shown());
            QVERIFY(menu.Texts().contains("Preview"));
        }
        QVERIFY(!pane->isVisible());
        {
            MenuAnswer menu("Preview");
            window.RightClickRow(2);
        }
        QVERIFY(pane->isVisible());
        QTRY_VERIFY(pane->heading->text().startsWith("data.bin: "));
    }
};

QTEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
