// The window as a package browser, through a recording face: the filter and the sort over the grid's
// rows, taking chosen files out, opening and dragging them, Stop during a large file, and the command line.
#include <gtest/gtest.h>

#include <random>

#include "tests/app/core/fake_face.h"
#include "tests/support/links.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

namespace fs = std::filesystem;
using zuv::testing::EmptyFile;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
using Dialog = WindowFace::Dialog;
using Row = std::vector<std::string>;
using Names = std::vector<std::string>;

namespace {

FixturePackage FourEntries() {
    FixturePackage package;
    package.Add(StoredFile("maps/a.map", "hello world"))
        .Add(EmptyFile("empty.txt"))
        .Add(StoredFile("b.txt", "bb"))
        .Add(StoredFile("Levels/B.MAP", "map b"));
    return package;
}

void Open(FakeFace& face, const fs::path& package) {
    face.Choose(package);
    face.core.OpenClicked();
}

// Column `column` of every shown row.
Names Column(const FakeFace& face, int column) {
    Names texts;
    for (int row = 0; row < face.core.Cells().Rows(); ++row)
        texts.push_back(face.core.Cells().Text(row, column));
    return texts;
}

// Every file below `folder`, as paths relative to it with "/".
Names FilesBelow(const fs::path& folder) {
    Names files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_directory()) files.push_back(fs::relative(item.path(), folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Data that deflate cannot shrink much, so that inflating it takes many pieces.
std::string NoisyBytes(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 251);
    return bytes;
}

TEST(Browser, AFilterShowsTheMatchingRowsWithTheirNumbersAndCountsThem) {
    TestDir dir;
    FakeFace face;
    Open(face, FourEntries().WriteTo(dir / "four.zuv"));
    const int changes = face.gridChanges;

    face.core.FilterChanged("MAP");
    EXPECT_EQ(face.gridChanges, changes + 1);
    EXPECT_FALSE(face.gridChanging);
    EXPECT_EQ(face.core.Cells().Rows(), 2);
    EXPECT_EQ(face.Row(1), (Row{"4.", "Levels/B.MAP", "1", face.Row(1)[3], face.Row(1)[4], "5"}));
    EXPECT_EQ(Column(face, 0), (Names{"1.", "4."}));
    EXPECT_EQ(face.Status(), "2 of 4 stored files shown");

    face.core.FilterChanged("*.TXT");
    EXPECT_EQ(Column(face, 1), (Names{"empty.txt", "b.txt"}));
    EXPECT_EQ(face.Status(), "2 of 4 stored files shown");
    face.core.FilterChanged("nothing");
    EXPECT_EQ(face.core.Cells().Rows(), 0);
    EXPECT_EQ(face.Status(), "0 of 4 stored files shown");
    EXPECT_EQ(face.core.EntryAt(0), std::nullopt);

    // Esc empties the field and shows every row again.
    face.core.FilterChanged("b");
    EXPECT_EQ(face.core.Cells().Rows(), 2);
    face.core.EscapePressed();
    EXPECT_EQ(face.filterTexts, (Names{""}));
    EXPECT_EQ(face.core.Cells().Rows(), 4);
    EXPECT_EQ(face.Status(), "Ready");
    face.core.EscapePressed();
    EXPECT_EQ(face.filterTexts.size(), 1u);
}

TEST(Browser, HeaderClicksSortReverseAndRestoreAndAnUnpackFindsRowsByTheirEntry) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FakeFace face;
    Open(face, FourEntries().WriteTo(dir / "four.zuv"));
    face.core.CurrentRowChanged(0);  // maps/a.map

    face.core.HeaderClicked(5);
    EXPECT_EQ(Column(face, 0), (Names{"2.", "3.", "4.", "1."}));   // sizes 0, 2, 5, 11
    EXPECT_EQ(face.rowsSelected, (std::vector<std::int32_t>{3}));  // the current entry stays current
    face.core.HeaderClicked(5);
    EXPECT_EQ(Column(face, 0), (Names{"1.", "4.", "3.", "2."}));
    face.core.HeaderClicked(1);
    // Folders first, case ignored.
    EXPECT_EQ(Column(face, 1), (Names{"Levels/B.MAP", "maps/a.map", "b.txt", "empty.txt"}));
    EXPECT_EQ(face.sortMarks, (std::vector<std::pair<int, bool>>{{5, false}, {5, true}, {1, false}}));

    // Sorted by name and with "empty.txt" filtered out, each file written selects its own row.
    face.core.FilterChanged("a");
    EXPECT_EQ(Column(face, 1), (Names{"Levels/B.MAP", "maps/a.map"}));
    face.rowsSelected.clear();
    face.Choose(dir / "out" / "x");
    face.core.UnpackClicked();
    EXPECT_TRUE(face.failureBoxes.empty());
    EXPECT_EQ(face.rowsSelected, (std::vector<std::int32_t>{1, 0}));  // maps/a.map, then Levels/B.MAP
    EXPECT_EQ(face.Status(), "4 files unpacked into " + (dir / "out" / "four").string());
    // "Unpack!" still writes every file, shown or not.
    EXPECT_EQ(ReadFileBytes(dir / "out" / "four" / "b.txt"), "bb");

    face.core.HeaderClicked(0);
    EXPECT_EQ(Column(face, 0), (Names{"1.", "4."}));
    EXPECT_EQ(face.sortMarks.back(), (std::pair<int, bool>{0, false}));
}

TEST(Browser, TheExtractItemsWriteTheChosenEntriesWhereUnpackWouldWithItsBoxes) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FixturePackage package = FourEntries();
    package.Add(StoredFile("../escape.map", "x"));
    FakeFace face;
    Open(face, package.WriteTo(dir / "pkg.zuv"));

    face.core.HeaderClicked(5);  // sizes 0, 1, 2, ...: row 2 is "b.txt"
    ASSERT_EQ(face.core.Cells().Text(2, 1), "b.txt");
    EXPECT_EQ(face.core.ContextMenu(2).size(), 3u);  // no "shown files" item without a filter
    face.Choose(dir / "out" / "just_select_the_directory");
    face.core.ContextMenuChosen(MenuCommand::Extract, 2);
    EXPECT_EQ(face.dialogsShown.back(), Dialog::Destination);
    EXPECT_EQ(FilesBelow(dir / "out"), (Names{"pkg/b.txt"}));

    face.core.FilterChanged("map");
    const std::vector<ContextMenuItem> menu = face.core.ContextMenu(0);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[1].text, "Extract 3 shown files\xE2\x80\xA6");
    face.Choose(dir / "out" / "x");
    face.core.ContextMenuChosen(MenuCommand::ExtractShown, 0);
    EXPECT_EQ(FilesBelow(dir / "out"), (Names{"pkg/Levels/B.MAP", "pkg/b.txt", "pkg/maps/a.map"}));
    // The name that would leave the package folder is told in the same box as for "Unpack!".
    ASSERT_EQ(face.skippedBoxes.size(), 1u);
    EXPECT_EQ(face.skippedBoxes[0].text.substr(0, face.skippedBoxes[0].text.find('\n')),
              "1 stored file was not unpacked:");
    EXPECT_FALSE(fs::exists(dir / "escape.map"));
    EXPECT_FALSE(fs::exists(dir / "out" / "escape.map"));

    // A cancelled destination writes nothing; "Copy name" gives the name as the grid shows it.
    face.Cancel();
    face.core.ContextMenuChosen(MenuCommand::Extract, 1);
    face.core.ContextMenuChosen(MenuCommand::CopyName, 1);
    EXPECT_EQ(face.clipboard, (Names{face.core.Cells().Text(1, 1)}));
    EXPECT_TRUE(face.failureBoxes.empty());
}

TEST(Browser, ProgressCountsFilesAndBytesOfTheRun) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FakeFace face;
    Open(face, FourEntries().WriteTo(dir / "four.zuv"));
    face.core.FilterChanged("map");
    face.Choose(dir / "out" / "x");
    face.core.ContextMenuChosen(MenuCommand::ExtractShown, 0);

    ASSERT_GE(face.progress.size(), 3u);
    EXPECT_TRUE(face.progress.front().running);
    EXPECT_EQ(face.progress.front().counterText, "0 of 2");
    EXPECT_EQ(face.progress.front().bytesTotal, 16u);  // 11 + 5
    EXPECT_FALSE(face.progress.back().running);
    EXPECT_EQ(face.progress.back().bytesWritten, 16u);
    EXPECT_EQ(face.progress.back().permille, 1000);
    Names counters;
    for (const RunProgress& shown : face.progress) {
        if (counters.empty() || counters.back() != shown.counterText) counters.push_back(shown.counterText);
    }
    EXPECT_EQ(counters, (Names{"0 of 2", "1 of 2", "2 of 2"}));
}

TEST(Browser, StopEndsTheRunInsideALargeFileWhichLeavesNothing) {
    for (const bool byEscape : {false, true}) {
        TestDir dir;
        fs::create_directory(dir / "out");
        FixturePackage package;
        package.Add(StoredFile("first.txt", "first")).Add(StoredFile("big.bin", NoisyBytes(6 << 20)));
        package.Add(StoredFile("last.txt", "last"));
        FakeFace face;
        Open(face, package.WriteTo(dir / "pkg.zuv"));
        // On one thread the moments inside the file come after each of its pieces, so that the stop
        // lands inside it whatever the machine's speed.
        face.core.SetUnpackThreads(1);

        int roundsInBig = 0;
        face.onMessages = [&] {
            if (face.Status() != "Extracting File: big.bin") return;
            EXPECT_EQ(face.progress.back().counterText, "2 of 3");
            // Stop once a piece of the large file has been written.
            if (++roundsInBig == 3) byEscape ? face.core.EscapePressed() : face.core.StopClicked();
        };
        face.Choose(dir / "out" / "x");
        face.core.UnpackClicked();

        EXPECT_EQ(roundsInBig, 3) << "messages run after each piece";
        EXPECT_TRUE(face.failureBoxes.empty());
        EXPECT_EQ(FilesBelow(dir / "out"), (Names{"pkg/first.txt"}));
        EXPECT_EQ(face.Status(), "Stopped: 1 of 3 files unpacked");
        EXPECT_FALSE(face.progress.back().running);
        EXPECT_TRUE(face.unpackEnabled);
        // The filter changes nothing of it; the next command gives the idle text back.
        face.core.FilterChanged("x");
        EXPECT_EQ(face.Status(), "Stopped: 1 of 3 files unpacked");
        face.core.FilterChanged("");
        face.Cancel();
        face.core.OpenClicked();
        EXPECT_EQ(face.Status(), "Ready");

        // A stop outside a run does nothing to the next.
        face.core.StopClicked();
        face.onMessages = nullptr;
        face.Choose(dir / "out" / "x");
        face.core.UnpackClicked();
        EXPECT_EQ(FilesBelow(dir / "out"), (Names{"pkg/big.bin", "pkg/first.txt", "pkg/last.txt"}));
        EXPECT_EQ(face.Status(), "3 files unpacked into " + (dir / "out" / "pkg").string());
    }
}

TEST(Browser, ACloseDuringAnExtractWaitsAndStopEndsItSooner) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FixturePackage package;
    package.Add(StoredFile("big.bin", NoisyBytes(2 << 20))).Add(StoredFile("last.txt", "last"));
    FakeFace face;
    Open(face, package.WriteTo(dir / "pkg.zuv"));
    // On one thread the file's first moment comes before its data, so the stop lands in it.
    face.core.SetUnpackThreads(1);
    // The user answers the close's question with Yes.
    face.riskAnswer = true;
    face.onMessages = [&] {
        EXPECT_FALSE(face.core.CloseRequested());
        face.core.StopClicked();
    };
    face.Choose(dir / "out" / "x");
    face.core.ContextMenuChosen(MenuCommand::Extract, 1);
    EXPECT_EQ(face.closes, 1);
    EXPECT_EQ(face.Status(), "Stopped: 0 of 1 file unpacked");
    EXPECT_FALSE(fs::exists(dir / "out" / "pkg" / "last.txt"));
}

#ifdef _WIN32
constexpr char ProgramName[] = "run.bat";
#else
constexpr char ProgramName[] = "run.sh";
#endif

TEST(Browser, OpenTakesTheFileIntoThePrivateFolderAndAsksBeforeAProgramRuns) {
    TestDir dir;
    FixturePackage package = FourEntries();
    package.Add(StoredFile(std::string("tools/") + ProgramName, "#!/bin/sh\necho hi\n"));
    FakeFace face;
    Open(face, package.WriteTo(dir / "pkg.zuv"));

    face.core.ContextMenuChosen(MenuCommand::Open, 2);  // b.txt
    ASSERT_EQ(face.opened.size(), 1u);
    EXPECT_EQ(ReadFileBytes(face.opened[0]), "bb");
    EXPECT_EQ(face.opened[0].filename(), "b.txt");
    const fs::path folder = face.core.TemporaryFolder().Path();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(face.opened[0].string().rfind(folder.string(), 0), 0u) << face.opened[0];
    EXPECT_TRUE(face.riskQuestions.empty());
    EXPECT_TRUE(face.dialogsShown.size() == 1);  // no destination asked

    // A program is opened only after a question that names it; No is the default.
    face.core.ContextMenuChosen(MenuCommand::Open, 4);
    ASSERT_EQ(face.riskQuestions.size(), 1u);
    EXPECT_NE(face.riskQuestions[0].find(std::string("\"") + ProgramName + "\""), std::string::npos);
    EXPECT_EQ(face.opened.size(), 1u);
    face.riskAnswer = true;
    face.core.ContextMenuChosen(MenuCommand::Open, 4);
    ASSERT_EQ(face.opened.size(), 2u);
    EXPECT_EQ(face.opened[1].filename(), ProgramName);
    // What the face's type database says decides for a file that the name and content do not give away.
    face.riskAnswer = false;
    face.typeFacts = [](const fs::path&) {
        FileTypeFacts facts;
        facts.typed = true;
        facts.types = {"application/x-desktop", "text/plain"};
        return facts;
    };
    face.core.ContextMenuChosen(MenuCommand::Open, 2);
    EXPECT_EQ(face.riskQuestions.size(), 3u);
    EXPECT_EQ(face.opened.size(), 2u);
    face.typeFacts = nullptr;

    // A drag takes the row's file out the same way; the folder goes when the window closes.
    const std::vector<fs::path> draggedFiles = face.core.DragOutFiles(0);
    ASSERT_EQ(draggedFiles.size(), 1u);
    const fs::path* dragged = &draggedFiles.front();
    EXPECT_EQ(ReadFileBytes(*dragged), "hello world");
    EXPECT_EQ(dragged->filename(), "a.map");
    EXPECT_TRUE(face.core.DragOutFiles(9).empty());
    EXPECT_TRUE(face.failureBoxes.empty());
    // Dropped back onto the window, a package taken out is not opened.
    FixturePackage inner;
    inner.Add(StoredFile("inner.txt", "in"));
    FixturePackage outer = FourEntries();
    outer.Add(StoredFile("inner.zuv", inner.Bytes()));
    Open(face, outer.WriteTo(dir / "outer.zuv"));
    const std::vector<fs::path> innerFiles = face.core.DragOutFiles(4);
    ASSERT_EQ(innerFiles.size(), 1u);
    const fs::path* innerFile = &innerFiles.front();
    const int changes = face.gridChanges;
    face.core.FilesDropped(*innerFile);
    if (zuv::testing::SystemMakesLinks()) {  // the same file by another name of its folder
        zuv::testing::MakeLink(face.core.TemporaryFolder().Path(), dir / "link", true);
        face.core.FilesDropped(dir / "link" / fs::relative(*innerFile, face.core.TemporaryFolder().Path()));
    }
    EXPECT_EQ(face.gridChanges, changes);
    EXPECT_EQ(face.core.Cells().Rows(), 5);
    face.core.WindowClosed();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(*dragged));
}

TEST(Browser, NothingIsTakenOutOfAPackageThatUnpackWouldNotUnpack) {
    TestDir dir;
    FakeFace face;
    EXPECT_TRUE(face.core.DragOutFiles(0).empty());  // the empty row before a listing
    for (const ContextMenuItem& item : face.core.ContextMenu(0)) EXPECT_FALSE(item.enabled) << item.text;

    Open(face, FourEntries().WriteTo(dir / "four.zuv"));
    FixturePackage other = FourEntries();
    other.signature = "zip!";
    Open(face, other.WriteTo(dir / "other.zuv"));  // the listing stays, but belongs to no file now
    EXPECT_EQ(face.core.Cells().Rows(), 4);
    EXPECT_TRUE(face.core.DragOutFiles(0).empty());
    face.core.ContextMenuChosen(MenuCommand::Open, 0);
    EXPECT_TRUE(face.opened.empty());
    EXPECT_TRUE(face.core.TemporaryFolder().Path().empty());
    EXPECT_TRUE(face.core.ContextMenu(0).back().enabled);  // the name can still be copied
}

// The pane as a face would draw it: what it was asked to show.
class RecordingPreviewFace : public PreviewFace {
public:
    void SetPreviewVisible(bool shown) override { visible = shown; }
    void ShowPreview(const Preview& preview) override { headings.push_back(preview.heading); }
    bool visible = false;
    Names headings;
};

TEST(Browser, ThePreviewPaneFollowsTheCurrentEntryAndRestsDuringAnUnpack) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FakeFace face;
    Open(face, FourEntries().WriteTo(dir / "four.zuv"));
    for (const ContextMenuItem& item : face.core.ContextMenu(2))
        EXPECT_NE(item.command, MenuCommand::Preview);

    RecordingPreviewFace drawn;
    PreviewPane pane(drawn, nullptr);
    face.core.AttachPreview(&pane);
    // A new listing's first row is the current one.
    face.core.PreviewToggled();
    EXPECT_TRUE(drawn.visible);
    ASSERT_FALSE(drawn.headings.empty());
    EXPECT_EQ(drawn.headings.back().rfind("maps/a.map", 0), 0u) << drawn.headings.back();
    face.core.PreviewToggled();
    EXPECT_FALSE(drawn.visible);
    const std::vector<ContextMenuItem> menu = face.core.ContextMenu(2);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[2].text, "Preview");
    EXPECT_TRUE(menu[2].enabled);
    face.core.ContextMenuChosen(MenuCommand::Preview, 2);
    EXPECT_TRUE(drawn.visible);
    ASSERT_FALSE(drawn.headings.empty());
    EXPECT_EQ(drawn.headings.back().rfind("b.txt", 0), 0u) << drawn.headings.back();

    // While files are written the pane reads nothing; it catches up with the current entry afterwards.
    std::size_t shownDuringUnpack = 0;
    face.onMessages = [&] {
        face.core.CurrentRowChanged(0);
        shownDuringUnpack = drawn.headings.size();
        EXPECT_TRUE(face.core.ContextMenu(0)[2].enabled);  // showing and hiding the pane writes nothing
    };
    const std::size_t before = drawn.headings.size();
    face.Choose(dir / "out" / "x");
    face.core.UnpackClicked();
    EXPECT_EQ(shownDuringUnpack, before);
    EXPECT_EQ(drawn.headings.back().rfind("maps/a.map", 0), 0u) << drawn.headings.back();

    // A filter that moves the current entry keeps the pane on it.
    face.core.FilterChanged("*.map");
    EXPECT_EQ(drawn.headings.back().rfind("maps/a.map", 0), 0u);
    face.core.PreviewToggled();
    EXPECT_FALSE(drawn.visible);
}

TEST(Browser, TheCommandLineOpensAPackageOrUnpacksItBesideItselfAndCloses) {
    TestDir dir;
    FourEntries().WriteTo(dir / "four.pkg");  // not ".zuv": the user named it
    {
        FakeFace face;
        face.core.Start({dir / "four.pkg"});
        EXPECT_TRUE(face.dialogsShown.empty());
        EXPECT_EQ(face.core.Cells().Rows(), 4);
        EXPECT_TRUE(face.unpackEnabled);
        EXPECT_EQ(face.closes, 0);
        EXPECT_EQ(face.core.ExitStatus(), 0);
    }
    {
        FakeFace face;
        face.core.Start({"--unpack-here", dir / "four.pkg"});
        EXPECT_TRUE(face.dialogsShown.empty());
        EXPECT_TRUE(face.failureBoxes.empty()) << face.failureBoxes[0];
        EXPECT_EQ(ReadFileBytes(dir / "four" / "maps" / "a.map"), "hello world");
        EXPECT_EQ(face.closes, 1);
        EXPECT_EQ(face.core.ExitStatus(), 0);
    }
    // After skipped names, a failure or a file that is no package, the window closes only once the
    // box has been shown and closed, and the program ends with status 1.
    FixturePackage skipping = FourEntries();
    skipping.Add(StoredFile("../up.txt", "x"));
    FixturePackage notPackage = FourEntries();
    notPackage.signature = "zip!";
    skipping.WriteTo(dir / "skip.zuv");
    notPackage.WriteTo(dir / "zip.zuv");
    const struct {
        fs::path package;
        std::size_t skippedBoxes;
        std::size_t failureBoxes;
    } cases[] = {{dir / "skip.zuv", 1, 0}, {dir / "missing.zuv", 0, 1}, {dir / "zip.zuv", 0, 1}};
    for (const auto& c : cases) {
        FakeFace face;
        face.core.Start({"--unpack-here", c.package});
        EXPECT_EQ(face.skippedBoxes.size(), c.skippedBoxes) << c.package;
        EXPECT_EQ(face.failureBoxes.size(), c.failureBoxes) << c.package;
        EXPECT_EQ(face.closes, 1) << c.package;
        EXPECT_EQ(face.core.ExitStatus(), 1) << c.package;
    }
    EXPECT_EQ(ReadFileBytes(dir / "skip" / "b.txt"), "bb");
    EXPECT_FALSE(fs::exists(dir / "up.txt"));

    FakeFace face;
    face.core.Start({"a.zuv", "b.zuv"});
    ASSERT_EQ(face.failureBoxes.size(), 1u);
    EXPECT_EQ(face.failureBoxes[0].rfind("Usage: zuv-unpacker", 0), 0u);
    EXPECT_EQ(face.closes, 0);
    EXPECT_EQ(face.core.ExitStatus(), 1);
}

}  // namespace
