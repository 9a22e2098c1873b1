// The program's command line: a package named at start is opened without the dialog, and
// --unpack-here unpacks it beside itself and closes the window; the real program reads its arguments.
#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::DialogAnswers;
using window_test::Native;
using window_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

FixturePackage Package() {
    FixturePackage package;
    package.Add(StoredFile("maps/a.map", "map a")).Add(StoredFile("readme.txt", "read me"));
    return package;
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void APackageNamedAtStartIsListedWithoutTheDialog_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("package") << "data.zuv";
        // The user named it: the extension does not matter.
        QTest::newRow("other extension") << "data.bin";
    }
    void APackageNamedAtStartIsListedWithoutTheDialog() {
        QFETCH(QString, name);
        TestDir dir;
        const fs::path file = Package().WriteTo(dir / name.toStdString());
        Window window;
        DialogAnswers answers;
        window->Start({file});
        QCOMPARE(answers.Seen().size(), 0);
        QCOMPARE(window.Rows(), 2);
        QCOMPARE(window.Cell(1, 1), QStringLiteral("readme.txt"));
        QCOMPARE(window.ListedPackage(), Native(file));
        QVERIFY(window->unpackButton->isEnabled());
        QVERIFY(window->isVisible());
    }

    void WrongArgumentsShowTheUsageInTheFailureBox() {
        Window window;
        DialogAnswers answers;
        window->Start({"--frobnicate"});
        QCOMPARE(answers.MessageTexts().size(), 1);
        QVERIFY(answers.MessageTexts().at(0).contains(QStringLiteral("--unpack-here")));
        QCOMPARE(window.Rows(), 1);
    }

    void UnpackHereWritesBesideThePackageAndCloses() {
        TestDir dir;
        const fs::path file = Package().WriteTo(dir / "data.zuv");
        Window window;
        DialogAnswers answers;
        window->Start({"--unpack-here", file});
        QCOMPARE(answers.Seen().size(), 0);
        QCOMPARE(ReadFileBytes(dir / "data" / "maps" / "a.map"), "map a");
        QCOMPARE(ReadFileBytes(dir / "data" / "readme.txt"), "read me");
        QVERIFY(!window->isVisible());
    }

    void UnpackHereThatFailsStaysOpenUntilTheBoxIsClosed() {
        TestDir dir;
        Window window;
        DialogAnswers answers;
        // Whether the window was on screen while the box was up.
        QVector<bool> visibleWithBox;
        QTimer watch;
        connect(&watch, &QTimer::timeout, window.get(), [&] {
            if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) visibleWithBox << window->isVisible();
        });
        watch.start(1);
        window->Start({"--unpack-here", dir / "missing.zuv"});
        QCOMPARE(answers.MessageTexts().size(), 1);
        QVERIFY(!visibleWithBox.isEmpty());
        QVERIFY(!visibleWithBox.contains(false));
        QVERIFY(!window->isVisible());
        QVERIFY(!fs::exists(dir / "missing"));
    }

    // The program itself, as a file manager's "Unpack here" runs it.
    void TheProgramReadsItsArguments() {
        TestDir dir;
        const fs::path file = Package().WriteTo(dir / "Ünïcode data.zuv");
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZUV_UNPACKER_PROGRAM), {QStringLiteral("--unpack-here"), Native(file)});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(ReadFileBytes(dir / "Ünïcode data" / "readme.txt"), "read me");
    }
};

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
