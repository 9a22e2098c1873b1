// Files dropped onto the window: which names open, which drops do nothing, and drops that fail.
#include <QTest>
#include <QToolButton>

#include "app/qt/open_file_dialog.h"
#include "app/core/package_extension.h"
#include "app/core/report_texts.h"
#include "tests/app/qt/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using window_test::DialogAnswers;
using window_test::FileUrl;
using window_test::Native;
using window_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

// Each fixture package holds one entry whose content is "content of " plus its name, so a listed
// cell or an unpacked file shows which package it came from.
fs::path WritePackage(const fs::path& file, const std::string& entryName) {
    FixturePackage package;
    package.Add(StoredFile(entryName, "content of " + entryName));
    return package.WriteTo(file);
}

}  // namespace

class DropTest : public QObject {
    Q_OBJECT
private slots:
    void OnlyAPackageNameOpens_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("pack.zuv") << "pack.zuv" << true;
        QTest::newRow("bare extension") << ".zuv" << true;
        QTest::newRow("two dots") << "a.b.zuv" << true;
        QTest::newRow("upper case") << "PACK.ZUV" << false;
        QTest::newRow("mixed case") << "pack.Zuv" << false;
        QTest::newRow("further extension") << "pack.zuv.bak" << false;
        QTest::newRow("no extension") << "pack" << false;
        QTest::newRow("other extension") << "notes.txt" << false;
        QTest::newRow("backslash after the dot") << "a.zuv\\pack" << false;
        QTest::newRow("colon after the dot") << "a.zuv:pack" << false;
    }
    void OnlyAPackageNameOpens() {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        TestDir dir;
        const fs::path file = WritePackage(dir / name.toStdString(), "inside.txt");
        Window window;
        DialogAnswers answers;

        // Drop must return true even for a name that does not open.
        QVERIFY(window.Drop({FileUrl(file)}));
        // Never the dialog; a name that does not open is told.
        const QStringList told{QString::fromStdString(NotAPackageNameText(file))};
        QCOMPARE(answers.FileDialogsSeen(), 0);
        QCOMPARE(answers.MessageTexts(), opens ? QStringList() : told);
        if (opens) {
            QCOMPARE(window.Rows(), 1);
            QCOMPARE(window.Cell(0, 1), QStringLiteral("inside.txt"));
            QCOMPARE(window.ListedPackage(), Native(file));
            QVERIFY(window->unpackButton->isEnabled());
        } else {
            // An empty list still shows one placeholder row numbered "1." with five blank cells.
            QCOMPARE(window.Row(0), QStringList({"1.", "", "", "", "", ""}));
            QVERIFY(window.ListedPackage().isEmpty());
            QVERIFY(!window->unpackButton->isEnabled());
        }
        // A drop leaves the dialog's own file name alone.
        QVERIFY(window->packageDialog->FileName.isEmpty());
        QCOMPARE(HasPackageExtension(name.toStdString()), opens);
    }

    void OnlyTheFirstDroppedFileCounts() {
        TestDir dir;
        const fs::path a = WritePackage(dir / "a.zuv", "from a");
        const fs::path b = WritePackage(dir / "b.zuv", "from b");
        const fs::path notes = dir / "notes.txt";
        zuv::testing::WriteFileBytes(notes, "not a package");
        Window window;
        DialogAnswers answers;

        // Only the first URL is used: "notes.txt" comes first, so "b.zuv" after it is ignored and
        // nothing is listed.
        window.Drop({FileUrl(notes), FileUrl(b)});
        QCOMPARE(window.Cell(0, 1), QString());
        QVERIFY(window.ListedPackage().isEmpty());

        // With two packages, the first, "a.zuv", wins.
        window.Drop({FileUrl(a), FileUrl(b)});
        QCOMPARE(window.Cell(0, 1), QStringLiteral("from a"));
        QCOMPARE(window.ListedPackage(), Native(a));

        // A later drop replaces the package in the file list and in the grid.
        window.Drop({FileUrl(b)});
        QCOMPARE(window.Cell(0, 1), QStringLiteral("from b"));
        QCOMPARE(window.ListedPackage(), Native(b));
        // Only the first drop, of a file that is no package by its name, was told.
        QCOMPARE(answers.MessageTexts(), QStringList{QString::fromStdString(NotAPackageNameText(notes))});
        QCOMPARE(answers.FileDialogsSeen(), 0);
    }

    void DroppedPackageIsTheOneUnpackUnpacks() {
        TestDir dir;
        const fs::path file = WritePackage(dir / "dropped.zuv", "d.txt");
        fs::create_directory(dir / "out");
        Window window;
        window.Drop({FileUrl(file)});

        DialogAnswers answers;
        // The result lands in "out/dropped", so only the folder of the chosen path is used, and
        // the subfolder is named after the dropped package.
        answers.Choose(dir / "out" / "just_select_the_directory");
        window.ClickUnpack();
        QCOMPARE(answers.MessageTexts(), QStringList());
        QCOMPARE(ReadFileBytes(dir / "out" / "dropped" / "d.txt"), "content of d.txt");
    }

    // The path is taken whole, however long.
    void LongPathIsUsedWhole() {
        TestDir dir;
        // Two 120-character folder names push the native path past 255 characters, checked at 437.
        const fs::path folder = dir / std::string(120, 'a') / std::string(120, 'b');
        fs::create_directories(folder);
        const fs::path file = WritePackage(folder / "long.zuv", "deep.txt");
        QVERIFY(Native(file).size() > 255);
        Window window;
        window.Drop({FileUrl(file)});
        QCOMPARE(window.Cell(0, 1), QStringLiteral("deep.txt"));
        QCOMPARE(window.ListedPackage(), Native(file));
    }

    void FailedDropIsShownAndTheButtonShowsTheDialogAgain() {
        TestDir dir;
        // A folder named "old.zuv" passes the name test but cannot be read as a package, so the
        // drop fails with "File access denied."
        fs::create_directory(dir / "old.zuv");
        Window window;
        {
            DialogAnswers answers;
            QVERIFY(window.Drop({FileUrl(dir / "old.zuv")}));
            QCOMPARE(answers.MessageTexts(), QStringList({Native(dir / "old.zuv") + ": File access denied."}));
            QCOMPARE(answers.FileDialogsSeen(), 0);
        }

        DialogAnswers answers;
        // Cancelling the dialog makes ClickOpen return without opening anything.
        answers.Cancel();
        window.ClickOpen();
        QCOMPARE(answers.FileDialogsSeen(), 1);
        // The first dialog seen must be the package dialog, identified by its design name.
        QCOMPARE(answers.Seen().at(0).name, QString::fromLatin1(design_names::PackageDialog));
        // The failed drop listed nothing, and the cancel lists nothing either.
        QVERIFY(window.ListedPackage().isEmpty());
    }
};

QTEST_MAIN(DropTest)
#include "drop_test.moc"
