// The Open command through the real button and dialog: listing, shrinking, wrong signatures, failures
// that keep the listing, a cancelled dialog, and numbers the grid cannot show.
#include <QTest>
#include <QToolButton>
#include <cstdint>

#include "app/qt/open_file_dialog.h"
#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::DialogAnswers;
using window_test::Native;
using window_test::Window;
using zuv::testing::EmptyFile;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;

namespace {

// Three entries: an 11-byte file in nested folders, an empty file, and a file whose name holds a
// non-ASCII byte. The grid must show that name as the UTF-8 text that row 2 compares against.
FixturePackage ThreeEntries() {
    FixturePackage package;
    package.Add(StoredFile("maps/world/a.map", "hello world")).Add(EmptyFile("empty.txt"));
    auto named = StoredFile("caf\xE9.txt", "accented");
    // Only this entry differs from the version 1 that the other rows show.
    named.version = 7;
    package.Add(named);
    return package;
}

QString Number(std::size_t value) {
    // The cast makes the call pick one QString::number overload, whatever type std::size_t maps
    // to.
    return QString::number(static_cast<qulonglong>(value));
}

// Opens `package` through the button and the dialog; returns the texts of the message boxes it showed.
QStringList OpenThroughDialog(const Window& window, const std::filesystem::path& package) {
    // Answers are queued before the click, because the dialog opens modally inside ClickOpen.
    DialogAnswers answers;
    answers.Choose(package);
    window.ClickOpen();
    // An empty list means the open succeeded without any message box.
    return answers.MessageTexts();
}

}  // namespace

class OpenCommandTest : public QObject {
    Q_OBJECT
private slots:
    void ListsEveryEntryThenShrinksForASmallerPackage() {
        TestDir dir;
        const FixturePackage three = ThreeEntries();
        const auto first = three.WriteTo(dir / "three.zuv");
        Window window;

        DialogAnswers answers;
        answers.Choose(first);
        window.ClickOpen();
        QCOMPARE(answers.MessageTexts(), QStringList());
        QCOMPARE(answers.FileDialogsSeen(), 1);
        const window_test::SeenDialog& dialog = answers.Seen().at(0);
        QCOMPARE(dialog.name, QString::fromLatin1(design_names::PackageDialog));
        QCOMPARE(dialog.nameFilters, QStringList({"Orvane Package Files (*.zuv)"}));
        // The dialog must accept only existing files, which is why a missing name is refused in
        // DialogRefusesAMissingFileAndStaysOpen.
        QVERIFY(dialog.acceptsExistingFilesOnly);

        // Stored sizes depend on how the writer encodes each entry, so the expected offsets are
        // derived from them rather than written out.
        const std::size_t stored0 = three.entries[0].stored.size();
        const std::size_t stored2 = three.entries[2].stored.size();
        QCOMPARE(window.Rows(), 3);
        // Columns are number, name, version, offset, compressed size and size. The first entry
        // starts at offset 16, after the package header.
        QCOMPARE(window.Row(0), QStringList({"1.", "maps/world/a.map", "1", "16", Number(stored0), "11"}));
        QCOMPARE(window.Row(1), QStringList({"2.", "empty.txt", "1", Number(16 + stored0), "0", "0"}));
        // The empty file stores no bytes, so entry 3 starts at the same offset as entry 2: 16 +
        // stored0.
        QCOMPARE(window.Row(2), QStringList({"3.", QString::fromUtf8("caf\xC3\xA9.txt"), "7", Number(16 + stored0),
                                             Number(stored2), "8"}));
        QVERIFY(window->unpackButton->isEnabled());
        QCOMPARE(window.ListedPackage(), Native(first));
        QCOMPARE(window->Core().Listed().entryCount, 3);
        // The directory follows all stored data: 16 + stored0 + 0 + stored2.
        QCOMPARE(window->Core().Listed().directoryOffset, static_cast<std::int32_t>(16 + stored0 + stored2));
        QCOMPARE(window->Core().Listed().entries->size(), std::size_t{3});

        FixturePackage one;
        one.Add(StoredFile("only.txt", "x"));
        QCOMPARE(OpenThroughDialog(window, one.WriteTo(dir / "one.zuv")), QStringList());
        // Opening a smaller package drops the extra rows instead of leaving the old rows 2 and 3
        // on view.
        QCOMPARE(window.Rows(), 1);
        QCOMPARE(window.Row(0), QStringList({"1.", "only.txt", "1", "16", Number(one.entries[0].stored.size()), "1"}));
        QCOMPARE(window->Core().Listed().entryCount, 1);
    }

    void PackageWithoutEntriesLeavesOnlyTheHeaderAndOffersUnpack() {
        TestDir dir;
        Window window;
        QCOMPARE(OpenThroughDialog(window, FixturePackage{}.WriteTo(dir / "none.zuv")), QStringList());
        QCOMPARE(window.Rows(), 0);
        QCOMPARE(window->Core().Listed().entryCount, 0);
        // An empty package is still a valid package, so Unpack stays enabled.
        QVERIFY(window->unpackButton->isEnabled());
    }

    void WrongSignatureKeepsTheListingSaysSoAndDisablesUnpack() {
        TestDir dir;
        Window window;
        OpenThroughDialog(window, ThreeEntries().WriteTo(dir / "good.zuv"));
        const QStringList listed = window.Row(2);

        FixturePackage other = ThreeEntries();
        other.signature = "PK\x03\x04";
        const auto wrong = other.WriteTo(dir / "wrong.zuv");
        // The whole path is shown in the platform's native form, inside quotes.
        QCOMPARE(OpenThroughDialog(window, wrong),
                 QStringList{QStringLiteral("The file \"") + Native(wrong) + QStringLiteral("\" is not a ZUV package.")});
        QCOMPARE(window.Rows(), 3);
        QCOMPARE(window.Row(2), listed);
        QVERIFY(!window->unpackButton->isEnabled());
        // The listed package stays good.zuv, so the rows shown still match what ListedPackage
        // reports.
        QCOMPARE(window.ListedPackage(), Native(dir / "good.zuv"));
    }

    // The listed table no longer belongs to the package in the file list, so "Unpack!" is withdrawn
    // while the listing stays on view.
    void FailingOpenShowsTheMessageKeepsTheListingAndDisablesUnpack_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        FixturePackage cutShort = ThreeEntries();
        // The header promises five entries but only three follow, so reading the directory runs
        // past the end of the file.
        cutShort.entryCount = 5;
        FixturePackage negative = ThreeEntries();
        negative.entryCount = -1;
        FixturePackage farDirectory = ThreeEntries();
        // A directory offset before the start of the file fails with this system text.
        farDirectory.directoryOffset = -16;
        // Ten bytes stop partway through the header itself.
        const std::string header = ThreeEntries().Bytes().substr(0, 10);

        // The explicit length keeps any zero bytes in the package data, which a NUL-terminated
        // conversion would cut off.
        auto bytes = [](const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); };
        QTest::newRow("directory cut short") << bytes(cutShort.Bytes()) << "Read beyond end of file.";
        QTest::newRow("negative count") << bytes(negative.Bytes()) << "Range check error.";
        QTest::newRow("negative directory offset") << bytes(farDirectory.Bytes()) << "I/O error 131.";
        QTest::newRow("header cut short") << bytes(header) << "Read beyond end of file.";
    }
    void FailingOpenShowsTheMessageKeepsTheListingAndDisablesUnpack() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TestDir dir;
        Window window;
        OpenThroughDialog(window, ThreeEntries().WriteTo(dir / "good.zuv"));
        QVERIFY(window->unpackButton->isEnabled());
        QStringList listed;
        // Each row is joined with "|", so the whole listing can be compared in one step.
        for (int row = 0; row < window.Rows(); ++row) listed << window.Row(row).join(u'|');

        const auto bad = dir / "bad.zuv";
        zuv::testing::WriteFileBytes(bad, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        // The package first, then the system's text.
        QCOMPARE(OpenThroughDialog(window, bad), QStringList({Native(bad) + ": " + message}));

        QStringList shown;
        for (int row = 0; row < window.Rows(); ++row) shown << window.Row(row).join(u'|');
        QCOMPARE(shown, listed);
        QVERIFY(!window->unpackButton->isEnabled());
        // Open stays enabled so a working package can be opened afterwards.
        QVERIFY(window->openButton->isEnabled());
    }

    void CancelledDialogKeepsThePackageThatUnpackUnpacks() {
        TestDir dir;
        const auto package = ThreeEntries().WriteTo(dir / "kept.zuv");
        Window window;
        OpenThroughDialog(window, package);

        DialogAnswers cancelled;
        cancelled.Cancel();
        window.ClickOpen();
        // Exactly one file dialog appears, and cancelling it shows no message.
        QCOMPARE(cancelled.FileDialogsSeen(), 1);
        QCOMPARE(cancelled.MessageTexts(), QStringList());
        QCOMPARE(window.Rows(), 3);
        QVERIFY(window->unpackButton->isEnabled());
        QCOMPARE(window.ListedPackage(), Native(package));

        std::filesystem::create_directory(dir / "out");
        DialogAnswers destination;
        // The name chosen in the dialog is placed inside out; unpacking then writes into a folder
        // named after the package, out/kept.
        destination.Choose(dir / "out" / "just_select_the_directory");
        window.ClickUnpack();
        QCOMPARE(destination.MessageTexts(), QStringList());
        // The nested path from the entry's name is rebuilt under that folder, and the content
        // matches the stored bytes.
        QCOMPARE(zuv::testing::ReadFileBytes(dir / "out" / "kept" / "maps" / "world" / "a.map"), "hello world");
    }

    void DialogRefusesAMissingFileAndStaysOpen() {
        TestDir dir;
        Window window;
        DialogAnswers answers;
        // Two answers are queued: the missing name first, then a cancel for the dialog that
        // appears again.
        answers.Choose(dir / "missing.zuv").Cancel();
        window.ClickOpen();
        // Qt's own warning about the name, then the same dialog again, cancelled.
        QCOMPARE(answers.Seen().size(), 3);
        QVERIFY(answers.Seen().at(0).isFileDialog);
        QVERIFY(!answers.Seen().at(1).isFileDialog);
        QVERIFY(answers.Seen().at(2).isFileDialog);
        // With no package listed, the grid still holds a single row.
        QCOMPARE(window.Rows(), 1);
        QVERIFY(window.ListedPackage().isEmpty());
    }

    // A number of 2^31 or more cannot be shown as a signed 32-bit value: the listing stops at its cell
    // with "Range check error", the table is the new one, and "Unpack!" stays as it was.
    void ValueOf2To31StopsTheListingAtItsCell_data() {
        QTest::addColumn<bool>("listedBefore");
        QTest::addColumn<int>("failingColumn");
        QTest::newRow("size, over a listing") << true << 5;
        QTest::newRow("offset, over a listing") << true << 3;
        // Here no package was listed before, so the old rows are empty and Unpack starts disabled.
        QTest::newRow("compressed size, first listing") << false << 4;
    }
    void ValueOf2To31StopsTheListingAtItsCell() {
        QFETCH(bool, listedBefore);
        QFETCH(int, failingColumn);
        TestDir dir;
        Window window;
        FixturePackage before;
        before.Add(StoredFile("old0", "a")).Add(StoredFile("old1", "bb")).Add(StoredFile("old2", "ccc"));
        if (listedBefore) OpenThroughDialog(window, before.WriteTo(dir / "before.zuv"));
        const QStringList oldRow1 = window.Row(1);
        const QStringList oldRow2 = window.Row(2);

        FixturePackage huge;
        huge.Add(StoredFile("new0", "1")).Add(StoredFile("new1", "22")).Add(StoredFile("new2", "333")).Add(StoredFile("new3", "4"));
        // 0x80000000 is 2^31, one past the largest signed 32-bit value.
        const std::uint32_t tooLarge = 0x80000000u;
        if (failingColumn == 3) huge.entries[1].offset = tooLarge;
        if (failingColumn == 4) huge.entries[1].compressedSize = tooLarge;
        // Only entry 1 gets the large value, and only in the column under test, so entry 0 lists
        // fully and entry 1 stops at that cell.
        if (failingColumn == 5) huge.entries[1].size = tooLarge;
        const std::filesystem::path hugeFile = huge.WriteTo(dir / "huge.zuv");
        QCOMPARE(OpenThroughDialog(window, hugeFile), QStringList({Native(hugeFile) + ": Range check error."}));

        // The core already holds the new four-entry table, even though the grid stopped at the
        // failure.
        QCOMPARE(window->Core().Listed().entryCount, 4);
        QCOMPARE(std::string(window->Core().Listed().entries->at(3).Name), std::string("new3"));
        QCOMPARE(window.Rows(), 4);
        QCOMPARE(window.Cell(0, 1), QStringLiteral("new0"));
        QCOMPARE(window.Cell(0, 5), QStringLiteral("1"));
        // Row numbers are written for every row, even where the other cells are not.
        QCOMPARE(window.Cell(1, 0), QStringLiteral("2."));
        const std::size_t stored0 = huge.entries[0].stored.size();
        const QStringList newRow1{"2.", "new1", "1", Number(16 + stored0), Number(huge.entries[1].stored.size()), "2"};
        for (int column = 1; column < 6; ++column) {
            // For example, with failingColumn 4 over a listing, columns 1 to 3 show new1's name,
            // version and offset, while columns 4 and 5 keep the old row's values.
            const QString expected = column < failingColumn ? newRow1.at(column)
                                     : listedBefore        ? oldRow1.at(column)
                                                           : QString();
            QCOMPARE(window.Cell(1, column), expected);
        }
        // Rows after the failing one keep what they showed; a row the grid did not have stays empty.
        QCOMPARE(window.Row(2), listedBefore ? oldRow2 : QStringList({"3.", "", "", "", "", ""}));
        // The old package had only three rows, so row 3 is new and shows just its number.
        QCOMPARE(window.Row(3), QStringList({"4.", "", "", "", "", ""}));
        // Unpack keeps the state it had before this open: enabled after the earlier listing,
        // disabled when nothing was listed.
        QCOMPARE(window->unpackButton->isEnabled(), listedBefore);
    }
};

// QTEST_MAIN runs each private slot, and data-driven slots once per row of their _data table.
QTEST_MAIN(OpenCommandTest)
#include "open_command_test.moc"
