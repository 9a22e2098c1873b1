// The folder view through the real controls: the "Folders" toggle, the path bar, Enter and a double
// click on a folder row, Backspace and Alt+Up, and the filter's scope.
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/qt/entry_grid.h"
#include "app/qt/folder_bar.h"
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

fs::path WritePackage(const fs::path& dir) {
    FixturePackage package;
    package.Add(StoredFile("maps/Beta.map", std::string(300, 'b')))
        .Add(StoredFile("readme.txt", "r"))
        .Add(StoredFile("maps/old/alpha.map", std::string(5000, 'a')))
        .Add(StoredFile("textures/wall.png", "0123456789"));
    return package.WriteTo(dir / "data.zuv");
}

void DoubleClickRow(const Window& window, int row) {
    QTableView* grid = window->grid;
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    // As the window system sends a double click: a click, then a press that comes as a double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCoreApplication::processEvents();
}

}  // namespace

class FolderViewTest : public QObject {
    Q_OBJECT
private slots:
    void TheToggleShowsFoldersWithAPathBarAndTheKeysWalkThem() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        QToolButton* toggle = window->foldersButton;
        QCOMPARE(toggle->parentWidget(), static_cast<QWidget*>(window->toolBar));
        QVERIFY(toggle->isCheckable());
        QVERIFY(window->folderBar->isHidden());
        QCOMPARE(window.Rows(), 4);

        toggle->click();
        QVERIFY(toggle->isChecked());
        QVERIFY(window->folderBar->isVisible());
        QCOMPARE(window.Column(1), (QStringList{"maps/", "textures/", "readme.txt"}));
        QCOMPARE(window.Row(0).at(3), QStringLiteral("2 files"));
        QCOMPARE(window->folderBar->pathField->text(), QStringLiteral("/"));
        QVERIFY(!window->folderBar->upButton->isEnabled());

        DoubleClickRow(window, 0);
        QCOMPARE(window.Column(1), (QStringList{"old/", "Beta.map"}));
        QCOMPARE(window->folderBar->pathField->text(), QStringLiteral("/maps"));
        window->grid->setFocus();
        QTest::keyClick(window->grid, Qt::Key_Return);
        QTRY_COMPARE(window.Column(1), (QStringList{"alpha.map"}));
        QTest::keyClick(window->grid, Qt::Key_Backspace);
        QCOMPARE(window.Column(1), (QStringList{"old/", "Beta.map"}));
        QCOMPARE(window.CurrentRow(), 0);
        QTest::keyClick(window->grid, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(window.Column(1), (QStringList{"maps/", "textures/", "readme.txt"}));
        window->folderBar->upButton->click();  // disabled at the package folder: nothing
        QCOMPARE(window->folderBar->pathField->text(), QStringLiteral("/"));

        // The path typed into the bar, then the scope of a filter in that folder.
        window->folderBar->pathField->setFocus();
        window->folderBar->pathField->selectAll();
        QTest::keyClicks(window->folderBar->pathField, QStringLiteral("maps/"));
        QTest::keyClick(window->folderBar->pathField, Qt::Key_Return);
        QCOMPARE(window->folderBar->pathField->text(), QStringLiteral("/maps"));
        window.TypeFilter(QStringLiteral("a"));
        QCOMPARE(window.Column(1), (QStringList{"maps/Beta.map", "maps/old/alpha.map", "readme.txt", "textures/wall.png"}));
        window->folderBar->scopeBox->click();
        QCOMPARE(window.Column(1), (QStringList{"Beta.map", "old/alpha.map"}));

        // Off again: the flat list, and no path bar.
        toggle->click();
        QVERIFY(window->folderBar->isHidden());
        QCOMPARE(window.Rows(), 4);
    }
};

QTEST_MAIN(FolderViewTest)
#include "folder_view_test.moc"
