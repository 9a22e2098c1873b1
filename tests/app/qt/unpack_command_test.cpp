// The Unpack command through the real button and destination dialog: the status bar and the grid
// following the files, failures, unsafe names, and what is held off while it runs.
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "app/qt/open_file_dialog.h"
#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/common/entry_notices.h"

using namespace zuv::app;

using window_test::DialogAnswers;
using window_test::FileUrl;
using window_test::Native;
using window_test::Window;
using zuv::testing::EmptyFile;
using zuv::testing::FixtureEntry;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

// A stored file whose data is no zlib stream: inflating it fails with "Error".
FixtureEntry Damaged() {
    // The name bad.bin is what the expected error texts in the failure tests quote.
    FixtureEntry entry;
    entry.name = "bad.bin";
    entry.stored = "this is no zlib stream";
    entry.contentSize = 10;
    return entry;
}

// Opens the package through the open dialog. Because QVERIFY only returns from this helper, a
// failure here is recorded while the calling test goes on.
void Open(const Window& window, const fs::path& package) {
    DialogAnswers answers;
    answers.Choose(package);
    window.ClickOpen();
    QVERIFY(answers.MessageTexts().isEmpty());
    QVERIFY(window->unpackButton->isEnabled());
}

// Unpacks into `folder` through the dialog; returns what the dialogs showed.
QVector<window_test::SeenDialog> UnpackInto(const Window& window, const fs::path& folder) {
    // The name is never created; only the folder part selects the destination. The list returned
    // starts with the destination dialog itself, so any message boxes come at index 1 and later.
    DialogAnswers answers;
    answers.Choose(folder / "just_select_the_directory");
    window.ClickUnpack();
    return answers.Seen();
}

// Keeps the texts of message boxes only, dropping the file dialogs from the list.
QStringList MessagesOf(const QVector<window_test::SeenDialog>& seen) {
    QStringList texts;
    for (const auto& dialog : seen)
        if (!dialog.isFileDialog) texts << dialog.text;
    return texts;
}

// What the window showed each time the status bar changed during an unpack.
struct Moment {
    // Status-bar text at that moment.
    QString status;
    // Grid's current row at that moment.
    int currentRow;
    bool openEnabled;
    bool unpackEnabled;
};

}  // namespace

class UnpackCommandTest : public QObject {
    Q_OBJECT
private slots:
    // Unpacks three files, one of them empty. The status bar names each file written, the grid
    // follows it, both buttons stay off during the run, and the final count replaces the names at
    // the end.
    void StatusAndGridFollowEveryFileThenTheIdleTextComesBack() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("maps/world/a.map", "map data")).Add(EmptyFile("docs/empty.txt")).Add(StoredFile("readme.txt", "R"));
        const fs::path file = package.WriteTo(dir / "data.zuv");
        fs::create_directory(dir / "out");
        Window window;
        Open(window, file);

        QVector<Moment> moments;
        // Each posted call is delivered the next time the unpack lets the window's messages in.
        QStringList deliveredDuring;
        // Records the window state each time the status text changes, so the moments show what the
        // window looked like during the run.
        connect(window->windowStatusBar, &QStatusBar::messageChanged, window.get(), [&](const QString& text) {
            moments.push_back({text, window.CurrentRow(), window->openButton->isEnabled(), window->unpackButton->isEnabled()});
            // The queued call runs only when the event loop next gets control, so it captures the
            // status and row at that later point, not at posting time.
            if (text.startsWith(QStringLiteral("Extracting File: ")))
                QMetaObject::invokeMethod(
                    window.get(), [&] { deliveredDuring << window.Status() + QStringLiteral(" @%1").arg(window.CurrentRow()); },
                    Qt::QueuedConnection);
        });

        const auto seen = UnpackInto(window, dir / "out");
        // Only the destination dialog appears; a clean run shows no message box.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).name, QString::fromLatin1(design_names::DestinationDialog));
        // The dialog shows the made-up name, does not insist on an existing file, and has a filter
        // containing '*', so any name can be typed.
        QCOMPARE(seen.at(0).fileNameShown, QStringLiteral("just_select_the_directory"));
        QVERIFY(!seen.at(0).acceptsExistingFilesOnly);
        QVERIFY(seen.at(0).nameFilters.join(QString()).contains(u'*'));

        // The first file is drawn at once; the others only where a frame fell while they were written,
        // in table order; then how many files went where.
        const QStringList texts{"Extracting File: maps/world/a.map", "Extracting File: docs/empty.txt",
                                "Extracting File: readme.txt", "3 files unpacked into " + Native(dir / "out" / "data")};
        // At least the first name and the summary are seen, and at most all four texts; the middle
        // two depend on whether a frame was drawn while those files were written.
        QVERIFY2(moments.size() >= 2 && moments.size() <= 4, qPrintable(QString::number(moments.size())));
        QCOMPARE(moments.first().status, texts.at(0));
        QCOMPARE(moments.last().status, texts.at(3));
        qsizetype next = 0;
        // For every moment but the last, indexOf from the previous match enforces table order
        // among the three file texts. For example, moments a.map, readme.txt then the summary give
        // indexes 0 and then 2.
        for (int i = 0; i + 1 < moments.size(); ++i) {
            next = texts.indexOf(moments.at(i).status, next);
            QVERIFY2(next >= 0 && next < 3, qPrintable(moments.at(i).status));
            ++next;
            QVERIFY(!moments.at(i).openEnabled);
            QVERIFY(!moments.at(i).unpackEnabled);
        }
        // A call posted when the first name shows is delivered in that moment, with the grid on its row.
        QVERIFY(!deliveredDuring.isEmpty());
        // "@0" means the grid was on row 0, a.map, when the first name showed.
        QCOMPARE(deliveredDuring.first(), texts.at(0) + " @0");

        QCOMPARE(window.Status(), texts.at(3));
        // After the run the current row stays on the last file written, readme.txt at row 2, and
        // both buttons are enabled again.
        QCOMPARE(window.CurrentRow(), 2);
        QVERIFY(window->openButton->isEnabled());
        QVERIFY(window->unpackButton->isEnabled());
        QCOMPARE(ReadFileBytes(dir / "out" / "data" / "maps" / "world" / "a.map"), "map data");
        QCOMPARE(ReadFileBytes(dir / "out" / "data" / "docs" / "empty.txt"), "");
        QCOMPARE(ReadFileBytes(dir / "out" / "data" / "readme.txt"), "R");
        // The dialog starts next time in the folder chosen, with the same name.
        QCOMPARE(window->destinationDialog->FileName, Native(dir / "out" / "just_select_the_directory"));
    }

    // The run stops at the damaged entry: the entry before it is written, it and the entry after
    // are not. The current row is left on it and the status returns to "Ready".
    void FailingEntryEndsTheUnpackWithTheCurrentRowOnIt() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("good.txt", "good")).Add(Damaged()).Add(StoredFile("after.txt", "after"));
        const fs::path file = package.WriteTo(dir / "damaged.zuv");
        fs::create_directory(dir / "out");
        Window window;
        Open(window, file);

        // The error box text is the package's native path, the entry name and the reason, joined
        // by ": " and ending with a period.
        QCOMPARE(MessagesOf(UnpackInto(window, dir / "out")), QStringList({Native(file) + ": bad.bin: Error."}));
        QCOMPARE(window.Status(), QStringLiteral("Ready"));
        QCOMPARE(window.CurrentRow(), 1);
        QCOMPARE(ReadFileBytes(dir / "out" / "damaged" / "good.txt"), "good");
        QVERIFY(!fs::exists(dir / "out" / "damaged" / "bad.bin"));
        QVERIFY(!fs::exists(dir / "out" / "damaged" / "after.txt"));
        QVERIFY(window->openButton->isEnabled());
        QVERIFY(window->unpackButton->isEnabled());
    }

    // Cancelling the destination dialog leaves the status text and the file system unchanged;
    // "before" is set so that any change to the status would show.
    void CancelledDestinationDoesNothing() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("a.txt", "a"));
        Window window;
        Open(window, package.WriteTo(dir / "pkg.zuv"));
        window->windowStatusBar->showMessage(QStringLiteral("before"));

        DialogAnswers answers;
        answers.Cancel();
        window.ClickUnpack();
        QCOMPARE(answers.FileDialogsSeen(), 1);
        QCOMPARE(answers.MessageTexts(), QStringList());
        QCOMPARE(window.Status(), QStringLiteral("before"));
        // Guards against the package folder being created relative to the working directory when
        // no destination was chosen.
        QVERIFY(!fs::exists(fs::current_path() / "pkg"));
    }

    // The answers are queued in order: first a name in a missing folder, then Cancel for the
    // dialog that stays open.
    void DestinationFolderMustExist() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("a.txt", "a"));
        Window window;
        Open(window, package.WriteTo(dir / "pkg.zuv"));

        DialogAnswers answers;
        answers.Choose(dir / "missing" / "just_select_the_directory").Cancel();
        window.ClickUnpack();
        // The dialog refuses the name, stays open, and is then cancelled.
        QCOMPARE(answers.Seen().size(), 3);
        QVERIFY(answers.Seen().at(1).text.contains(QStringLiteral("does not exist")));
        QVERIFY(answers.Seen().at(2).isFileDialog);
        QVERIFY(!fs::exists(dir / "missing"));
    }

    // Names with ".." or a leading "/" are not written. The single warning box after the run lists
    // them and leaves out the good ok.txt, and the status counts only the one file written, in the
    // singular form.
    void UnsafeNamesAreSkippedAndToldInOneBoxAtTheEnd() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("../escape.txt", "x")).Add(StoredFile("ok.txt", "ok")).Add(StoredFile("/root.txt", "y"));
        fs::create_directory(dir / "out");
        Window window;
        Open(window, package.WriteTo(dir / "pkg.zuv"));

        const auto seen = UnpackInto(window, dir / "out");
        QCOMPARE(seen.size(), 2);
        const window_test::SeenDialog& box = seen.at(1);
        QCOMPARE(box.title, QStringLiteral("ZUV Unpacker"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(box.text.contains(QStringLiteral("../escape.txt")));
        QVERIFY(box.text.contains(QStringLiteral("/root.txt")));
        QVERIFY(!box.text.contains(QStringLiteral("ok.txt")));
        QCOMPARE(ReadFileBytes(dir / "out" / "pkg" / "ok.txt"), "ok");
        QVERIFY(!fs::exists(dir / "out" / "escape.txt"));
        QCOMPARE(window.Status(), QStringLiteral("1 file unpacked into ") + Native(dir / "out" / "pkg"));
    }

    // A skipped name is still reported when a later entry fails: first the warning box with the
    // skipped name, then the critical box with the failure, and the status falls back to "Ready".
    void NamesSkippedBeforeAFailureAreToldToo() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("../escape.txt", "x")).Add(Damaged());
        fs::create_directory(dir / "out");
        Window window;
        Open(window, package.WriteTo(dir / "pkg.zuv"));

        const auto seen = UnpackInto(window, dir / "out");
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(1).icon, QMessageBox::Warning);
        QVERIFY(seen.at(1).text.contains(QStringLiteral("../escape.txt")));
        QCOMPARE(seen.at(2).icon, QMessageBox::Critical);
        QCOMPARE(seen.at(2).text, Native(dir / "pkg.zuv") + QStringLiteral(": bad.bin: Error."));
        QCOMPARE(window.Status(), QStringLiteral("Ready"));
    }

    // out/pkg/sub is a directory link to elsewhere. The entry under it is skipped with the link
    // reason text, nothing reaches the link's target, and the other entry is still written.
    void EntriesBelowALinkAreSkippedAndToldWithTheirReason() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("sub/x.txt", "x")).Add(StoredFile("ok.txt", "ok"));
        fs::create_directories(dir / "out" / "pkg");
        fs::create_directory(dir / "elsewhere");
        fs::create_directory_symlink(dir / "elsewhere", dir / "out" / "pkg" / "sub");
        Window window;
        Open(window, package.WriteTo(dir / "pkg.zuv"));

        const auto seen = UnpackInto(window, dir / "out");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).icon, QMessageBox::Warning);
        QVERIFY(seen.at(1).text.contains(QStringLiteral("sub/x.txt: ") +
                                         QString::fromStdString(zuv::SkipReasonText(zuv::SkipReason::Link))));
        QVERIFY(fs::is_empty(dir / "elsewhere"));
        QCOMPARE(ReadFileBytes(dir / "out" / "pkg" / "ok.txt"), "ok");
    }

    // The package file "...zuv" has the stem "..", so its output folder would be the destination's
    // parent. The unpack is refused with a critical box before anything is written, either in out
    // or beside it.
    void APackageWhoseFolderWouldBeTheParentIsRefused() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("x.txt", "x"));
        fs::create_directories(dir / "downloads" / "out");
        Window window;
        Open(window, package.WriteTo(dir / "downloads" / "...zuv"));

        const auto seen = UnpackInto(window, dir / "downloads" / "out");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).icon, QMessageBox::Critical);
        QVERIFY(seen.at(1).text.startsWith(Native(dir / "downloads" / "...zuv") +
                                           QStringLiteral(": The package \"...zuv\" cannot be unpacked")));
        QVERIFY(fs::is_empty(dir / "downloads" / "out"));
        QVERIFY(!fs::exists(dir / "downloads" / "x.txt"));
        QCOMPARE(window.Status(), QStringLiteral("Ready"));
    }

    // While the unpack lets messages in, a close request answered Yes waits for the run's end and a
    // drop changes nothing.
    void CloseRequestIsKeptUntilTheUnpackEnds() {
        TestDir dir;
        FixturePackage package;
        package.Add(StoredFile("one.txt", "1")).Add(StoredFile("two.txt", "2")).Add(StoredFile("three.txt", "3"));
        FixturePackage other;
        other.Add(StoredFile("other.txt", "o"));
        const fs::path otherFile = other.WriteTo(dir / "other.zuv");
        const fs::path file = package.WriteTo(dir / "pkg.zuv");
        fs::create_directory(dir / "out");
        Window window;
        Open(window, file);

        QVector<bool> visibleAt;
        // Starts at true, so the later check proves that Drop ran during the unpack and was
        // refused.
        bool dropAccepted = true;
        connect(window->windowStatusBar, &QStatusBar::messageChanged, window.get(), [&](const QString& text) {
            visibleAt << window->isVisible();
            if (text == QStringLiteral("Extracting File: one.txt")) {
                // The close request is queued while the first name shows, so it is delivered
                // during the unpack; the drop is made at once, in the same moment.
                QMetaObject::invokeMethod(window.get(), "close", Qt::QueuedConnection);
                dropAccepted = window.Drop({FileUrl(otherFile)});
            }
        });

        DialogAnswers answers;
        // Yes answers the "Stop unpacking and close?" question that the queued close raises.
        answers.Choose(dir / "out" / "just_select_the_directory").AnswerQuestion(QMessageBox::Yes);
        window.ClickUnpack();
        QCOMPARE(answers.MessageTexts(), QStringList{QStringLiteral("Stop unpacking and close?")});
        // The window stays on view at every moment drawn, and at the stop's text.
        QVERIFY(visibleAt.size() >= 2);
        // No status change happens after the window is hidden, so the close takes effect only once
        // the run is over.
        QCOMPARE(visibleAt, QVector<bool>(visibleAt.size(), true));
        QVERIFY(!dropAccepted);
        QVERIFY(!window->isVisible());
        // The refused drop left the first package listed, with its three rows.
        QCOMPARE(window.Rows(), 3);
        QCOMPARE(window.ListedPackage(), Native(file));
    }
};

QTEST_MAIN(UnpackCommandTest)
#include "unpack_command_test.moc"
