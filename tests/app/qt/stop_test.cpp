// A running unpack in the status bar: the progress of its bytes, "K of N" beside the name being
// written, the Stop button and Esc; the window answers inside a large file; what a stop leaves.
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::DialogAnswers;
using window_test::OpenFromDialog;
using window_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

QStringList UnpackInto(const Window& window, const fs::path& folder) {
    DialogAnswers answers;
    answers.Choose(folder / "just_select_the_directory");
    window.ClickUnpack();
    return answers.MessageTexts();
}

// What the status bar showed when its text changed.
struct Moment {
    QString status;
    QString accessibleName;
    bool partsShown;
    int progress;
    QString counter;
};

std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>('a' + (state >> 16) % 16);
    }
    return bytes;
}

}  // namespace

class StopTest : public QObject {
    Q_OBJECT
private slots:
    void StatusBarShowsProgressCounterAndStopDuringTheRunOnly() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("one.bin", Bytes(3000))).Add(StoredFile("two.bin", Bytes(1000)));
        fs::create_directory(dir / "out");
        Window window;
        OpenFromDialog(window, package.WriteTo(dir / "data.zuv"));
        QVERIFY(!window->progressBar->isVisible());
        QVERIFY(!window->stopButton->isVisible());
        QCOMPARE(window->progressBar->accessibleName(), QStringLiteral("Progress"));
        QCOMPARE(window->stopButton->accessibleName(), QStringLiteral("Stop"));
        QVERIFY(!window->fileCount->accessibleName().isEmpty());

        QVector<Moment> moments;
        connect(window->windowStatusBar, &QStatusBar::messageChanged, window.get(), [&](const QString& text) {
            moments << Moment{text, window->windowStatusBar->accessibleName(), window->stopButton->isVisible(),
                              window->progressBar->value(), window->fileCount->text()};
        });
        QCOMPARE(UnpackInto(window, dir / "out"), QStringList());

        // The first file is drawn at once; the second only where a frame fell while it was written.
        QVERIFY2(moments.size() == 2 || moments.size() == 3, qPrintable(QString::number(moments.size())));
        QCOMPARE(moments.at(0).status, QStringLiteral("Extracting File: one.bin"));
        QCOMPARE(moments.at(0).counter, QStringLiteral("1 of 2"));
        if (moments.size() == 3) {
            QCOMPARE(moments.at(1).status, QStringLiteral("Extracting File: two.bin"));
            QCOMPARE(moments.at(1).counter, QStringLiteral("2 of 2"));
            // The first file is 3000 of the run's 4000 bytes: written by the time the second is drawn.
            QVERIFY2(moments.at(1).progress >= 750, qPrintable(QString::number(moments.at(1).progress)));
        }
        for (int i = 0; i + 1 < moments.size(); ++i) {
            QVERIFY(moments.at(i).partsShown);
            // A screen reader reads what the bar shows.
            QCOMPARE(moments.at(i).accessibleName, moments.at(i).status);
        }
        const QString unpacked = QStringLiteral("2 files unpacked into ") + window_test::Native(dir / "out" / "data");
        QCOMPARE(moments.last().status, unpacked);
        QCOMPARE(window->windowStatusBar->accessibleName(), unpacked);
        QVERIFY(!window->stopButton->isVisible());
        QVERIFY(!window->progressBar->isVisible());
        QVERIFY(!window->fileCount->isVisible());
    }

    void StopAndEscEndTheRunKeepingTheFilesBefore_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("button") << false;
        QTest::newRow("escape") << true;
    }
    void StopAndEscEndTheRunKeepingTheFilesBefore() {
        QFETCH(bool, byEscape);
        TestDir dir;
        FixturePackage package;
        // The third file is large enough that frames fall while it is written, whatever the threads.
        package.Add(StoredFile("1.txt", "one")).Add(StoredFile("2.txt", "two")).Add(StoredFile("3.txt", Bytes(64u << 20)));
        fs::create_directory(dir / "out");
        Window window;
        OpenFromDialog(window, package.WriteTo(dir / "data.zuv"));
        connect(window->windowStatusBar, &QStatusBar::messageChanged, window.get(), [&](const QString& text) {
            if (text != QStringLiteral("Extracting File: 3.txt")) return;
            if (byEscape) {
                // The user's key goes to the active window: the destination dialog has given the
                // activation back by now.
                window->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(window.get()));
                QTest::keyClick(window->grid, Qt::Key_Escape);
            }
            else
                QTest::mouseClick(window->stopButton, Qt::LeftButton);
        });

        QCOMPARE(UnpackInto(window, dir / "out"), QStringList());
        QCOMPARE(window.Status(), QStringLiteral("Stopped: 2 of 3 files unpacked"));
        QCOMPARE(window->windowStatusBar->accessibleName(), window.Status());
        QCOMPARE(ReadFileBytes(dir / "out" / "data" / "1.txt"), "one");
        QCOMPARE(ReadFileBytes(dir / "out" / "data" / "2.txt"), "two");
        // The file being written leaves nothing, not even a temporary file.
        QCOMPARE(std::distance(fs::directory_iterator(dir / "out" / "data"), fs::directory_iterator()), 2);
        QVERIFY(!window->stopButton->isVisible());
        QVERIFY(window->unpackButton->isEnabled());
    }

    void ACloseDuringTheRunAsksWhetherToStopAndClose_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void ACloseDuringTheRunAsksWhetherToStopAndClose() {
        QFETCH(bool, stop);
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("1.txt", "one")).Add(StoredFile("2.txt", Bytes(64u << 20))).Add(StoredFile("3.txt", "three"));
        fs::create_directory(dir / "out");
        Window window;
        OpenFromDialog(window, package.WriteTo(dir / "data.zuv"));
        bool asked = false;
        connect(window->windowStatusBar, &QStatusBar::messageChanged, window.get(), [&](const QString& text) {
            if (asked || text != QStringLiteral("Extracting File: 2.txt")) return;
            asked = true;
            window->close();
        });
        DialogAnswers answers;
        answers.Choose(dir / "out" / "just_select_the_directory").AnswerQuestion(stop ? QMessageBox::Yes : QMessageBox::No);
        window.ClickUnpack();
        QVERIFY(asked);
        QCOMPARE(answers.MessageTexts(), QStringList{QStringLiteral("Stop unpacking and close?")});
        if (stop) {
            // Stopped inside the large file, which leaves nothing; the window has closed.
            QVERIFY(!window->isVisible());
            QVERIFY(!fs::exists(dir / "out" / "data" / "2.txt"));
            QVERIFY(!fs::exists(dir / "out" / "data" / "3.txt"));
        } else {
            QVERIFY(window->isVisible());
            QCOMPARE(ReadFileBytes(dir / "out" / "data" / "3.txt"), "three");
        }
    }

    void TheWindowAnswersInsideALargeFileAndStopsThere() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("small.txt", "small")).Add(StoredFile("large.bin", Bytes(64u << 20)));
        fs::create_directory(dir / "out");
        Window window;
        OpenFromDialog(window, package.WriteTo(dir / "data.zuv"));

        // A timer that runs while the large file is written: it sees the bar move, then presses Stop.
        QTimer during;
        QVector<int> seen;
        connect(&during, &QTimer::timeout, window.get(), [&] {
            seen << window->progressBar->value();
            if (seen.size() == 3) QTest::mouseClick(window->stopButton, Qt::LeftButton);
        });
        connect(window->windowStatusBar, &QStatusBar::messageChanged, window.get(), [&](const QString& text) {
            if (text == QStringLiteral("Extracting File: large.bin")) during.start(0);
            else during.stop();
        });

        QCOMPARE(UnpackInto(window, dir / "out"), QStringList());
        QVERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
        QVERIFY(seen.last() < 1000);
        QCOMPARE(window.Status(), QStringLiteral("Stopped: 1 of 2 files unpacked"));
        QCOMPARE(ReadFileBytes(dir / "out" / "data" / "small.txt"), "small");
        QCOMPARE(std::distance(fs::directory_iterator(dir / "out" / "data"), fs::directory_iterator()), 1);
    }
};

QTEST_MAIN(StopTest)
#include "stop_test.moc"
