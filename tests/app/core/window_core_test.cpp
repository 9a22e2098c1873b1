// The window's commands through a recording face: Open, Unpack and drops step by step, what each leaves
// after a failure, the enabled states, the status texts and a close during an unpack.
#include <gtest/gtest.h>

#include "app/core/unpack_progress.h"
#include "tests/app/core/fake_face.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/create/package_creation.h"
#include "zuv/create/package_sources.h"

using namespace zuv::app;

namespace fs = std::filesystem;
using zuv::testing::EmptyFile;
using zuv::testing::FixtureEntry;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
using Dialog = WindowFace::Dialog;
using Row = std::vector<std::string>;

namespace {

// Three entries: one with content, an empty one, and a short one. The listing tests read their
// rows' offsets and sizes from these.
FixturePackage ThreeEntries() {
    FixturePackage package;
    package.Add(StoredFile("maps/a.map", "hello world")).Add(EmptyFile("empty.txt")).Add(StoredFile("b.txt", "bb"));
    return package;
}

// A stored file whose data is no zlib stream: inflating it fails with "Error".
FixtureEntry Damaged() {
    FixtureEntry entry;
    entry.name = "bad.bin";
    entry.stored = "this is no zlib stream";
    entry.contentSize = 10;
    return entry;
}

void Open(FakeFace& face, const fs::path& package) {
    face.Choose(package);
    face.core.OpenClicked();
}

TEST(WindowCore, StartsWithTheHeaderOneRowReadyAndOnlyOpenEnabled) {
    FakeFace face;
    EXPECT_EQ(face.core.Cells().HeaderText(0), "");
    const Row headers{face.core.Cells().HeaderText(1), face.core.Cells().HeaderText(2),
                      face.core.Cells().HeaderText(3), face.core.Cells().HeaderText(4),
                      face.core.Cells().HeaderText(5)};
    EXPECT_EQ(headers, (Row{"Filename", "Version", "Offset", "Compressed", "Size"}));
    EXPECT_EQ(face.Row(0), (Row{"1.", "", "", "", "", ""}));
    EXPECT_EQ(face.Status(), "Ready");
    EXPECT_TRUE(face.openEnabled);
    EXPECT_FALSE(face.unpackEnabled);

    // A click on the disabled "Unpack!" shows no dialog.
    face.core.UnpackClicked();
    EXPECT_TRUE(face.dialogsShown.empty());
}

TEST(WindowCore, OpenListsThePackageAndOffersItsUnpack) {
    TestDir dir;
    const FixturePackage three = ThreeEntries();
    const fs::path package = three.WriteTo(dir / "three.zuv");
    FakeFace face;
    Open(face, package);

    EXPECT_EQ(face.dialogsShown, std::vector<Dialog>{Dialog::Package});
    EXPECT_TRUE(face.failureBoxes.empty());
    // The first entry starts at offset 16, so the second starts at 16 plus the first's stored size
    // (were that 19 bytes, at 35). The empty entry stores nothing, so the third starts at that
    // same offset.
    const std::string stored0 = std::to_string(three.entries[0].stored.size());
    const std::string afterFirst = std::to_string(16 + three.entries[0].stored.size());
    const std::string stored2 = std::to_string(three.entries[2].stored.size());
    EXPECT_EQ(face.core.Cells().Rows(), 3);
    // Columns in order: number with a dot, name, version, offset, compressed size and full size;
    // "11" is the length of "hello world".
    EXPECT_EQ(face.Row(0), (Row{"1.", "maps/a.map", "1", "16", stored0, "11"}));
    EXPECT_EQ(face.Row(1), (Row{"2.", "empty.txt", "1", afterFirst, "0", "0"}));
    EXPECT_EQ(face.Row(2), (Row{"3.", "b.txt", "1", afterFirst, stored2, "2"}));
    // Listed holds the count, the table read and the path of the package now shown.
    EXPECT_EQ(face.core.Listed().entryCount, 3);
    EXPECT_EQ(face.core.Listed().entries->size(), 3u);
    EXPECT_EQ(face.core.Listed().path, package);
    EXPECT_TRUE(face.unpackEnabled);
    // Once the listing is drawn, the face is no longer in the middle of changing the grid.
    EXPECT_FALSE(face.gridChanging);
}

TEST(WindowCore, ACancelledDialogKeepsTheListingAndThePackageToUnpack) {
    TestDir dir;
    const fs::path package = ThreeEntries().WriteTo(dir / "three.zuv");
    FakeFace face;
    Open(face, package);
    // The grid's change count is taken before the cancel, so the check below shows that a
    // cancelled dialog redraws nothing.
    const int changes = face.gridChanges;

    face.Cancel();
    face.core.OpenClicked();
    EXPECT_EQ(face.dialogsShown.size(), 2u);
    EXPECT_EQ(face.gridChanges, changes);
    EXPECT_EQ(face.core.Listed().path, package);
    EXPECT_TRUE(face.unpackEnabled);
    EXPECT_TRUE(face.failureBoxes.empty());
}

TEST(WindowCore, AFailedOpenShowsItsMessageKeepsTheListingAndOffersNoUnpack) {
    TestDir dir;
    FakeFace face;
    Open(face, ThreeEntries().WriteTo(dir / "good.zuv"));
    const Row listed = face.Row(0);

    FixturePackage cutShort = ThreeEntries();
    // The header promises five entries but only three are written, so reading the table runs past
    // the end of the file.
    cutShort.entryCount = 5;
    const fs::path bad = cutShort.WriteTo(dir / "bad.zuv");
    Open(face, bad);
    // The box names the package before the system's text.
    EXPECT_EQ(face.failureBoxes, std::vector<std::string>{bad.string() + ": Read beyond end of file."});
    EXPECT_EQ(face.Row(0), listed);
    EXPECT_FALSE(face.unpackEnabled);
    EXPECT_TRUE(face.openEnabled);
    EXPECT_EQ(face.core.Listed().path, dir / "good.zuv");

    // A wrong signature says so and offers no unpack either.
    FixturePackage other = ThreeEntries();
    other.signature = "zip!";
    // The good package is opened again first, so that Unpack is enabled and the check after the
    // wrong signature shows it turned off.
    Open(face, ThreeEntries().WriteTo(dir / "good.zuv"));
    EXPECT_TRUE(face.unpackEnabled);
    Open(face, other.WriteTo(dir / "other.zuv"));
    ASSERT_EQ(face.failureBoxes.size(), 2u);
    EXPECT_EQ(face.failureBoxes[1], "The file \"" + (dir / "other.zuv").string() + "\" is not a ZUV package.");
    EXPECT_FALSE(face.unpackEnabled);
    EXPECT_EQ(face.Row(0), listed);
}

TEST(WindowCore, ANumberTheGridCannotShowIsAFailureAfterTheTableIsRead) {
    TestDir dir;
    FixturePackage package = ThreeEntries();
    package.entries[1].offset = 0x80000000u;
    FakeFace face;
    Open(face, package.WriteTo(dir / "far.zuv"));
    EXPECT_EQ(face.failureBoxes, std::vector<std::string>{(dir / "far.zuv").string() + ": Range check error."});
    EXPECT_EQ(face.core.Listed().entryCount, 3);
    EXPECT_EQ(face.core.Cells().Rows(), 3);
    EXPECT_EQ(face.Row(0)[1], "maps/a.map");
    EXPECT_EQ(face.Row(1)[1], "empty.txt");
    // Row 1's offset cell stays empty: it is the cell that would hold the far number.
    EXPECT_EQ(face.Row(1)[3], "");
    // "Unpack!" stays as it was before this listing: off.
    EXPECT_FALSE(face.unpackEnabled);
    EXPECT_FALSE(face.gridChanging);
}

TEST(WindowCore, UnpackTellsEachFileHoldsCommandsOffAndEndsReady) {
    TestDir dir;
    const fs::path package = ThreeEntries().WriteTo(dir / "three.zuv");
    fs::create_directory(dir / "out");
    FakeFace face;
    Open(face, package);

    std::vector<std::pair<bool, bool>> statesWhileUnpacking;
    // This runs at each round of messages during the run. It records the two enabled states and
    // tries every command, and none of them may start anything.
    face.onMessages = [&] {
        statesWhileUnpacking.emplace_back(face.openEnabled, face.unpackEnabled);
        // Clicks and drops meanwhile start nothing.
        face.core.OpenClicked();
        face.core.UnpackClicked();
        face.core.FilesDropped(package);
    };
    const std::size_t statusBefore = face.statusTexts.size();
    // The name chosen inside "out" is not used itself: the files land in out/three, named after
    // the package.
    face.Choose(dir / "out" / "just_select_the_directory");
    face.core.UnpackClicked();

    EXPECT_TRUE(face.failureBoxes.empty());
    EXPECT_EQ(face.dialogsShown, (std::vector<Dialog>{Dialog::Package, Dialog::Destination}));
    // Only the status texts written after the click are compared, so the listing's own texts do
    // not count.
    const std::vector<std::string> statuses(face.statusTexts.begin() + static_cast<std::ptrdiff_t>(statusBefore),
                                            face.statusTexts.end());
    EXPECT_EQ(statuses, (std::vector<std::string>{"Extracting File: maps/a.map", "Extracting File: empty.txt",
                                                  "Extracting File: b.txt",
                                                  "3 files unpacked into " + (dir / "out" / "three").string()}));
    // Each file's row is selected as it is told, in table order.
    EXPECT_EQ(face.rowsSelected, (std::vector<std::int32_t>{0, 1, 2}));
    // Each moment of the run let the messages in, with the commands held off.
    ASSERT_GE(statesWhileUnpacking.size(), 3u);
    // Every recorded pair must be both commands off; a single round with either one on fails the
    // check.
    EXPECT_EQ(statesWhileUnpacking, (std::vector<std::pair<bool, bool>>(statesWhileUnpacking.size(), {false, false})));
    EXPECT_TRUE(face.openEnabled);
    EXPECT_TRUE(face.unpackEnabled);
    EXPECT_EQ(ReadFileBytes(dir / "out" / "three" / "maps" / "a.map"), "hello world");
    EXPECT_EQ(ReadFileBytes(dir / "out" / "three" / "b.txt"), "bb");
}

TEST(WindowCore, FilesBetweenTwoMomentsAreNeverDrawnAndTheRunEndsOnTheLastRow) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FakeFace face;
    Open(face, ThreeEntries().WriteTo(dir / "three.zuv"));
    // The clock stands still: after the first moment, none is far enough from the last to be drawn.
    face.clockStep = std::chrono::milliseconds(0);
    const std::size_t statusBefore = face.statusTexts.size();
    // Cleared so only this run's rows count. With the clock still, only row 0 (the first moment)
    // and row 2 (the end) are selected, and row 1 is passed over.
    face.rowsSelected.clear();
    face.Choose(dir / "out" / "x");
    face.core.UnpackClicked();

    const std::vector<std::string> statuses(face.statusTexts.begin() + static_cast<std::ptrdiff_t>(statusBefore),
                                            face.statusTexts.end());
    EXPECT_EQ(statuses, (std::vector<std::string>{"Extracting File: maps/a.map",
                                                  "3 files unpacked into " + (dir / "out" / "three").string()}));
    EXPECT_EQ(face.rowsSelected, (std::vector<std::int32_t>{0, 2}));
    // One round of messages only, at the first moment; the end of the run draws without one.
    EXPECT_EQ(face.messageRounds, 1);
    // The counter still reaches the full count at the end, though no moment in between was drawn.
    EXPECT_EQ(face.progress.back().counterText, "3 of 3");
    EXPECT_EQ(ReadFileBytes(dir / "out" / "three" / "b.txt"), "bb");
}

TEST(WindowCore, AFaceThatDrawsSlowerThanAFrameStillLeavesTheRunAFrameBetweenMoments) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FixturePackage package;
    // 64 files, with each read of the clock taking 1 ms and each round of messages taking two
    // frames.
    constexpr int files = 64;
    for (int i = 0; i < files; ++i) package.Add(StoredFile("f" + std::to_string(i) + ".txt", "data"));
    FakeFace face;
    Open(face, package.WriteTo(dir / "many.zuv"));
    // Each read of the clock is 1 ms of the run; each round of messages takes two frames.
    face.clockStep = std::chrono::milliseconds(1);
    face.messagesTake = 2 * FrameInterval;
    face.messageRounds = 0;
    // One thread, so the files are taken in turn and the count of rounds depends only on the
    // clock.
    face.core.SetUnpackThreads(1);
    face.Choose(dir / "out" / "x");
    face.core.UnpackClicked();

    // Counted from a moment's start, every call of the run would be a moment of its own.
    EXPECT_GE(face.messageRounds, 2);
    // The upper bound, 16 (64 / 4), leaves each round at least four files on average; at least two
    // rounds show the run did not go unbroken to its end.
    EXPECT_LE(face.messageRounds, files / 4);
    EXPECT_EQ(face.Status(), "64 files unpacked into " + (dir / "out" / "many").string());
    EXPECT_EQ(ReadFileBytes(dir / "out" / "many" / ("f" + std::to_string(files - 1) + ".txt")), "data");
}

TEST(WindowCore, AFailedUnpackTellsSkippedNamesFirstThenItsFailureAndEndsReady) {
    TestDir dir;
    FixturePackage package;
    package.Add(StoredFile("../escape.txt", "x")).Add(StoredFile("ok.txt", "ok")).Add(Damaged());
    fs::create_directory(dir / "out");
    FakeFace face;
    Open(face, package.WriteTo(dir / "pkg.zuv"));

    face.Choose(dir / "out" / "x");
    face.core.UnpackClicked();
    // One skipped-names box, which names the escaping entry before the system's text, then the
    // failure box naming the package and the stored file.
    ASSERT_EQ(face.skippedBoxes.size(), 1u);
    EXPECT_NE(face.skippedBoxes[0].text.find("../escape.txt: "), std::string::npos);
    EXPECT_EQ(face.failureBoxes, std::vector<std::string>{(dir / "pkg.zuv").string() + ": bad.bin: Error."});
    EXPECT_EQ(face.Status(), "Ready");
    EXPECT_TRUE(face.openEnabled && face.unpackEnabled);
    EXPECT_EQ(ReadFileBytes(dir / "out" / "pkg" / "ok.txt"), "ok");
    // Neither the escaping name nor the damaged entry leaves a file behind, though "ok.txt" was
    // written.
    EXPECT_FALSE(fs::exists(dir / "out" / "escape.txt"));
    EXPECT_FALSE(fs::exists(dir / "out" / "pkg" / "bad.bin"));
}

TEST(WindowCore, ACancelledDestinationDialogUnpacksNothing) {
    TestDir dir;
    FakeFace face;
    Open(face, ThreeEntries().WriteTo(dir / "three.zuv"));
    // A cancelled destination dialog adds no status text, so the status count stays where the
    // listing left it.
    const std::size_t statuses = face.statusTexts.size();
    face.Cancel();
    face.core.UnpackClicked();
    EXPECT_EQ(face.statusTexts.size(), statuses);
    EXPECT_TRUE(face.failureBoxes.empty());
}

TEST(WindowCore, ACloseDuringAnUnpackAsksWhetherToStopAndClose) {
    // Run twice: once answering yes to the question a close asks, once no.
    for (const bool stop : {true, false}) {
        TestDir dir;
        fs::create_directory(dir / "out");
        FakeFace face;
        Open(face, ThreeEntries().WriteTo(dir / "three.zuv"));
        face.riskAnswer = stop;
        // On one thread the first moment comes before the files after it are written.
        face.core.SetUnpackThreads(1);
        std::vector<bool> mayClose;
        face.onMessages = [&] {
            // Each close asked for during the run is refused, and the window is not closed from
            // inside a round either.
            mayClose.push_back(face.core.CloseRequested());
            EXPECT_EQ(face.closes, 0);
        };
        face.Choose(dir / "out" / "x");
        face.core.UnpackClicked();
        ASSERT_FALSE(mayClose.empty());
        EXPECT_EQ(mayClose, std::vector<bool>(mayClose.size(), false));
        if (stop) {
            // Asked once; the run stopped at the first moment, as Stop stops it, and the window closed once.
            EXPECT_EQ(face.riskQuestions, std::vector<std::string>{"Stop unpacking and close?"});
            // "b.txt", the last entry, was never written, so the stop came before the run's end.
            EXPECT_FALSE(fs::exists(dir / "out" / "three" / "b.txt"));
            EXPECT_EQ(face.Status().rfind("Stopped: ", 0), 0u) << face.Status();
            EXPECT_EQ(face.closes, 1);
        } else {
            // Asked at each close; every file was written and the window stays.
            EXPECT_EQ(face.riskQuestions.size(), mayClose.size());
            EXPECT_EQ(ReadFileBytes(dir / "out" / "three" / "b.txt"), "bb");
            EXPECT_EQ(face.closes, 0);
        }
        // Once the run is over, a close goes through without a question.
        EXPECT_TRUE(face.core.CloseRequested());
    }
}

TEST(WindowCore, ADroppedPackageOpensWithoutTheDialogAndOtherNamesAreToldButNotOpened) {
    TestDir dir;
    const fs::path package = ThreeEntries().WriteTo(dir / "pack.zuv");
    FakeFace face;
    // Upper-case and mixed-case endings, an extra suffix, no extension and another extension. All
    // five are told as failures and none is listed, so only a name ending exactly in ".zuv" opens.
    for (const char* name : {"PACK.ZUV", "pack.Zuv", "pack.zuv.bak", "pack", "notes.txt"}) {
        ThreeEntries().WriteTo(dir / name);
        face.core.FilesDropped(dir / name);
    }
    EXPECT_TRUE(face.dialogsShown.empty());
    EXPECT_EQ(face.core.Cells().Rows(), 1);
    EXPECT_TRUE(face.core.Listed().path.empty());
    EXPECT_EQ(face.failureBoxes.size(), 5u);

    // A dropped package opens straight away, with no dialog shown.
    face.core.FilesDropped(package);
    EXPECT_TRUE(face.dialogsShown.empty());
    EXPECT_EQ(face.core.Cells().Rows(), 3);
    EXPECT_EQ(face.core.Listed().path, package);
    EXPECT_TRUE(face.unpackEnabled);

    // A dropped folder named like a package fails to open; the next click shows the dialog again.
    fs::create_directory(dir / "old.zuv");
    // A folder named like a package fails to open and turns Unpack off.
    face.core.FilesDropped(dir / "old.zuv");
    ASSERT_EQ(face.failureBoxes.size(), 6u);
    EXPECT_FALSE(face.unpackEnabled);
    face.Cancel();
    // The click after the cancel still shows the package dialog, and that is the only dialog
    // recorded, since the drops showed none.
    face.core.OpenClicked();
    EXPECT_EQ(face.dialogsShown, std::vector<Dialog>{Dialog::Package});
}

}  // namespace

// A package that the library makes, as `zuv create` does, opens in the window and unpacks there.
TEST(WindowCore, APackageMadeByCreateListsAndUnpacks) {
    TestDir dir;
    fs::create_directories(dir / "data" / "maps");
    // 300000 bytes of one letter, and a name with an accented letter, given as UTF-8 through a u8
    // path.
    zuv::testing::WriteFileBytes(dir / "data" / "maps" / "a.map", std::string(300000, 'm'));
    zuv::testing::WriteFileBytes(dir / "data" / fs::path(u8"caf\u00E9.txt"), "caf\xC3\xA9");
    const std::vector<fs::path> inputs{dir / "data"};
    // The callback ignores any input that is passed over, and no patterns are given.
    const auto sources = zuv::CollectPackageSources(inputs, {}, [](const fs::path&, zuv::PassedOver) {});
    zuv::CreateOptions options;
    options.threads = 2;
    // The package is made with two threads and must complete.
    ASSERT_EQ(zuv::CreatePackage(dir / "made.zuv", sources, nullptr, options), zuv::CreateOutcome::Completed);

    FakeFace face;
    Open(face, dir / "made.zuv");
    ASSERT_TRUE(face.failureBoxes.empty());
    ASSERT_EQ(face.core.Cells().Rows(), 2);
    // Rows come in the order the made table holds them; the accented name keeps its UTF-8 bytes in
    // the grid.
    EXPECT_EQ(face.Row(0)[1], "data/caf\xC3\xA9.txt");
    EXPECT_EQ(face.Row(1)[1], "data/maps/a.map");
    // Column 5 shows the full size, 300000, whatever the compressed size is.
    EXPECT_EQ(face.Row(1)[5], "300000");

    fs::create_directory(dir / "out");
    face.Choose(dir / "out" / "just_select_the_directory");
    face.core.UnpackClicked();
    EXPECT_TRUE(face.failureBoxes.empty());
    EXPECT_EQ(ReadFileBytes(dir / "out" / "made" / "data" / "maps" / "a.map"), std::string(300000, 'm'));
    EXPECT_EQ(ReadFileBytes(dir / "out" / "made" / "data" / fs::path(u8"caf\u00E9.txt")), "caf\xC3\xA9");
}

// Names that Windows cannot hold reach the window's skipped-names box there, and are written as they
// are elsewhere.
TEST(WindowCore, NamesWindowsCannotHoldAreToldOnWindowsAndWrittenElsewhere) {
    TestDir dir;
    FixturePackage package;
    package.Add(StoredFile("aux.txt", "device")).Add(StoredFile("sub/a.", "dot")).Add(StoredFile("ok.txt", "ok"));
    fs::create_directory(dir / "out");
    FakeFace face;
    Open(face, package.WriteTo(dir / "pkg.zuv"));
    face.Choose(dir / "out" / "x");
    face.core.UnpackClicked();
    EXPECT_TRUE(face.failureBoxes.empty());
    EXPECT_EQ(ReadFileBytes(dir / "out" / "pkg" / "ok.txt"), "ok");
#ifdef _WIN32
    // On Windows, one skipped-names box names both entries, and the run reports no failure.
    ASSERT_EQ(face.skippedBoxes.size(), 1u);
    EXPECT_NE(face.skippedBoxes[0].text.find("aux.txt: "), std::string::npos) << face.skippedBoxes[0].text;
    EXPECT_NE(face.skippedBoxes[0].text.find("sub/a.: "), std::string::npos) << face.skippedBoxes[0].text;
#else
    EXPECT_TRUE(face.skippedBoxes.empty());
    EXPECT_EQ(ReadFileBytes(dir / "out" / "pkg" / "aux.txt"), "device");
    EXPECT_EQ(ReadFileBytes(dir / "out" / "pkg" / "sub" / "a."), "dot");
#endif
}
