// What the window reports, off screen: boxes that name the package and the stored file, the end of an
// unpack with its "Show folder" button, an "Open" whose opener fails, and a filter that is no pattern.
#include <QDesktopServices>
#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::DialogAnswers;
using window_test::FileUrl;
using window_test::MenuAnswer;
using window_test::Native;
using window_test::OpenFromDialog;
using window_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

// Two stored files, one inside a folder; the unpack and filter checks below count on exactly two.
fs::path WritePackage(const fs::path& dir) {
    FixturePackage package;
    package.Add(StoredFile("maps/a.map", "map a")).Add(StoredFile("b.txt", "bb"));
    return package.WriteTo(dir / "pkg.zuv");
}

// Records the URLs the window hands to the desktop (the file manager, for a folder).
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Registers this object's Open slot, named as a string, as the handler for file URLs, so a
    // folder the window asks the desktop to open is recorded here instead of shown. The destructor
    // removes the handler, so recording lasts only while the object lives.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

}  // namespace

class ReportsTest : public QObject {
    Q_OBJECT
private slots:
    // A folder named like a package cannot be read as one: the box names its path, says access is
    // denied and carries the window's title.
    void AFolderDroppedAsAPackageIsNamedInItsBox() {
        TestDir dir;
        fs::create_directory(dir / "folder.zuv");
        Window window;
        DialogAnswers answers;
        QVERIFY(window.Drop({FileUrl(dir / "folder.zuv")}));
        // QTRY_COMPARE waits because the box may come only once the drop's events are processed.
        QTRY_COMPARE(answers.MessageTexts(), QStringList{Native(dir / "folder.zuv") + ": File access denied."});
        QCOMPARE(answers.Seen().at(0).title, QStringLiteral("ZUV Unpacker"));
    }

    void ACompleteUnpackSaysWhereAndShowFolderShowsIt() {
        TestDir dir;
        fs::create_directory(dir / "out");
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        // The button appears only after an unpack has completed.
        QVERIFY(!window->showFolderButton->isVisible());
        DialogAnswers answers;
        // The dialog answers with a name inside "out"; the files go into a folder named after the
        // package, pkg from pkg.zuv.
        answers.Choose(dir / "out" / "just_select_the_directory");
        window.ClickUnpack();
        QCOMPARE(answers.MessageTexts(), QStringList());
        QCOMPARE(window.Status(), QStringLiteral("2 files unpacked into ") + Native(dir / "out" / "pkg"));
        QVERIFY(window->showFolderButton->isVisible());
        QCOMPARE(window->showFolderButton->text(), QStringLiteral("Show folder"));

        // Made after the unpack, so only the button's URL is recorded.
        OpenedUrls opened;
        QTest::mouseClick(window->showFolderButton, Qt::LeftButton);
        QCOMPARE(opened.urls, QList<QUrl>{FileUrl(dir / "out" / "pkg")});
    }

#if defined(Q_OS_LINUX)
    // An opener that exits with 4, as xdg-open does when no application is set for the type.
    void AnOpenWhoseOpenerFailsSaysWhy() {
        TestDir dir;
        // A script named xdg-open, put first on PATH and made runnable, exits with 4 to stand for
        // an opener that has no application.
        const fs::path bin = dir / "bin";
        fs::create_directory(bin);
        zuv::testing::WriteFileBytes(bin / "xdg-open", "#!/bin/sh\nexit 4\n");
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray(bin.c_str()) + ':' + path);
        const fs::path package = WritePackage(dir.path());
        Window window;
        OpenFromDialog(window, package);
        DialogAnswers answers;
        MenuAnswer menu{QStringLiteral("Open \"b.txt\"")};
        window.RightClickRow(1);
        QTRY_COMPARE(answers.MessageTexts().size(), 1);
        // PATH is restored once the box has come, so later tests use the real opener.
        qputenv("PATH", path);
        const QString text = answers.MessageTexts().at(0);
        // The quoted path depends on where the file was unpacked, so only the start and end of the
        // message are checked.
        QVERIFY2(text.startsWith(Native(package) + ": b.txt: Cannot open file \""), qPrintable(text));
        QVERIFY2(text.endsWith("b.txt\". No application is set to open files of this type."), qPrintable(text));
    }
#endif

    void AFilterThatIsNoPatternSaysSoAndShowsEveryRow() {
        TestDir dir;
        Window window;
        OpenFromDialog(window, WritePackage(dir.path()));
        // "[ma" leaves a bracket open, so it is no valid pattern; the status says so and every row
        // stays.
        window.TypeFilter(QStringLiteral("[ma"));
        QCOMPARE(window.Status(), QStringLiteral("\"[ma\" is not a valid pattern: all 2 stored files shown"));
        QCOMPARE(window.Rows(), 2);
        // "]*" is accepted as a pattern and leaves one of the two rows.
        window.TypeFilter(QStringLiteral("]*"));
        QCOMPARE(window.Status(), QStringLiteral("1 of 2 stored files shown"));
        QCOMPARE(window.Rows(), 1);
    }
};

QTEST_MAIN(ReportsTest)
#include "reports_test.moc"
