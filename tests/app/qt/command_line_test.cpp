// The program's command line: a package named at start is opened without the dialog, and
// --unpack-here unpacks it beside itself and closes the window; the real program reads its arguments.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <fstream>

#include "app/qt/quit_signals.h"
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
        // Seen() counts every dialog answered, so zero means neither the file dialog nor a message
        // box opened.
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
        // One row means the grid shows only its empty placeholder row, with nothing listed.
        QCOMPARE(window.Rows(), 1);
    }

    void UnpackHereWritesBesideThePackageAndCloses() {
        TestDir dir;
        const fs::path file = Package().WriteTo(dir / "data.zuv");
        Window window;
        DialogAnswers answers;
        window->Start({"--unpack-here", file});
        QCOMPARE(answers.Seen().size(), 0);
        // The output folder takes the package's name without ".zuv": "data.zuv" unpacks into
        // "data/".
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
        // The timer fires about every millisecond while the modal box runs its own event loop,
        // recording the window's visibility each time a message box is the active modal widget.
        QTimer watch;
        // Using the window as context ends the connection when the window is destroyed.
        connect(&watch, &QTimer::timeout, window.get(), [&] {
            if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) visibleWithBox << window->isVisible();
        });
        watch.start(1);
        window->Start({"--unpack-here", dir / "missing.zuv"});
        QCOMPARE(answers.MessageTexts().size(), 1);
        QVERIFY(!visibleWithBox.isEmpty());
        // The window must be shown for the whole time the box is up, and hidden only after the box
        // is closed.
        QVERIFY(!visibleWithBox.contains(false));
        QVERIFY(!window->isVisible());
        // A package that cannot be read leaves no output folder behind.
        QVERIFY(!fs::exists(dir / "missing"));
    }

    // The program itself, as a file manager's "Unpack here" runs it. It first removes what a run that
    // was killed left in its private folder.
    void TheProgramReadsItsArguments() {
        TestDir dir;
        // A non-ASCII name with a space checks that the path reaches the program intact as a
        // single argument.
        const fs::path file = Package().WriteTo(dir / "Ünïcode data.zuv");
        const fs::path temporary = dir / "tmp";
        // The folder sits under the TMPDIR set below, which is where the program looks for what
        // earlier runs left.
        const fs::path killedRun = temporary / "zuv-unpacker-99999999999-abcdef";  // no process has it
        fs::create_directories(killedRun / "1");
        std::ofstream(killedRun / "1" / "taken.txt") << "taken out";
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run without any display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), Native(temporary));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZUV_UNPACKER_PROGRAM), {QStringLiteral("--unpack-here"), Native(file)});
        // waitForFinished returns false if the program has not ended within 30 seconds, failing
        // the test rather than hanging.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(ReadFileBytes(dir / "Ünïcode data" / "readme.txt"), "read me");
        QVERIFY(!fs::exists(killedRun));
    }

    // A signal to end reaches the event loop, where the program stops and closes as for a close.
    void ASignalToEndIsHandledInTheEventLoop() {
        int handled = 0;
        QuitSignals quit([&handled] { ++handled; });
        std::raise(SIGTERM);
        // QTRY_COMPARE runs the event loop until the count changes, so the callback is run from
        // the loop and not from the signal handler itself.
        QTRY_COMPARE(handled, 1);
        QCOMPARE(quit.Received(), SIGTERM);
        // A second signal still reaches the callback, but Received() keeps the first one.
        std::raise(SIGHUP);
        QTRY_COMPARE(handled, 2);
        QCOMPARE(quit.Received(), SIGTERM);  // the first one ends the program
    }

    // --help and --version need no display; without one, the window is refused in one line.
    void HelpAndVersionPrintWithoutADisplayAndTheWindowSaysItHasNone_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");  // the start of standard output
        QTest::addColumn<QString>("error");   // a part of standard error's one line, or empty for none
        QTest::newRow("help") << QStringList{"--help"} << QString() << 0 << "Usage: zuv-unpacker" << QString();
        QTest::newRow("version") << QStringList{"--version"} << QString() << 0 << "zuv-unpacker " << QString();
        // --version takes precedence even after other arguments.
        QTest::newRow("version with a package") << QStringList{"--unpack-here", "x.zuv", "--version"} << QString()
                                                << 0 << "zuv-unpacker " << QString();
        // With no display at all the program exits with status 1 and prints one line naming the
        // problem.
        QTest::newRow("no display") << QStringList{} << QString() << 1 << QString() << "no display is set";
        // An unreachable display is named in the error, in quotes.
        QTest::newRow("a display out of reach") << QStringList{"x.zuv"} << ":987" << 1 << QString() << "\":987\"";
    }
    void HelpAndVersionPrintWithoutADisplayAndTheWindowSaysItHasNone() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With the platform and both display variables removed, the program sees no display unless
        // the row sets DISPLAY.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(QString::fromLatin1(name));
        if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZUV_UNPACKER_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        // An empty expected output means standard output must be empty.
        QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), qPrintable(out));
        if (error.isEmpty()) {
            QCOMPARE(err, QString());
        } else {
            QVERIFY2(err.contains(error), qPrintable(err));
            // The error must be exactly one line, ending in its newline.
            QCOMPARE(err.count(QLatin1Char('\n')), 1);
            QVERIFY(err.endsWith(QLatin1Char('\n')));
        }
    }
};

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
