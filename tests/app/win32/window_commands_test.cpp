// The Open and Unpack commands and drops, through the real window: the dialogs and message boxes as the
// user sees them, the grid and the status bar as the controls show them, and what an unpack holds off.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/win32/tool_bar.h"
#include "tests/app/win32/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

using win32_test::DialogAnswers;
using win32_test::Moment;
using win32_test::Native;
using win32_test::SeenDialog;
using win32_test::StatusWatch;
using win32_test::Window;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

// Three stored files, the last with a name byte above ASCII (0xE9, "é") and version 7.
FixturePackage ThreeEntries() {
    FixturePackage package;
    package.Add(StoredFile("maps/world/a.map", "map data")).Add(StoredFile("notes.txt", "N"));
    // The third file is built apart so its version can be set before it is added; the other two
    // keep the version StoredFile gives them, which the listing shows as 1.
    auto cafe = StoredFile("caf\xE9.txt", "caf\xE9 menu");
    cafe.version = 7;
    package.Add(cafe);
    return package;
}

// The answer is set before the click, because the click brings the file dialog up. Pump then lets
// the window finish what the command left queued. The returned list holds every dialog and message
// box seen, in order: one entry for a plain open, two when a message box follows.
std::vector<SeenDialog> OpenThroughDialog(const Window& window, const fs::path& package) {
    DialogAnswers answers;
    answers.Choose(package);
    window.Click(OpenButtonId);
    window.Pump();
    return answers.Seen();
}

// Only the folder part of the chosen name is used. The files land in a subfolder named after the
// package's stem, so data.zuv unpacks into folder/data.
std::vector<SeenDialog> UnpackInto(const Window& window, const fs::path& folder) {
    DialogAnswers answers;
    answers.Choose(folder / "just_select_the_directory");
    window.Click(UnpackButtonId);
    window.Pump();
    return answers.Seen();
}

// Snapshots every row's cells, so a listing before and after a command can be compared whole.
std::vector<std::vector<std::wstring>> AllRows(const Window& window) {
    std::vector<std::vector<std::wstring>> rows;
    for (int row = 0; row < window.Rows(); ++row) rows.push_back(window.Row(row));
    return rows;
}

}  // namespace

TEST(WindowCommands, OpenListsThePackageChosenInTheDialog) {
    TestDir dir;
    Window window;
    const FixturePackage three = ThreeEntries();
    const fs::path first = three.WriteTo(dir / "three.zuv");
    const auto seen = OpenThroughDialog(window, first);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].fileDialog);

    // Offsets are traced from 16 for the first entry. Each later entry adds the stored sizes
    // before it, so the third sits at 16 + stored(0) + stored(1).
    const auto stored = [&](std::size_t entry) { return std::to_wstring(three.entries[entry].stored.size()); };
    const std::wstring offset1 = std::to_wstring(16 + three.entries[0].stored.size());
    const std::wstring offset2 = std::to_wstring(16 + three.entries[0].stored.size() + three.entries[1].stored.size());
    ASSERT_EQ(window.Rows(), 3);
    EXPECT_EQ(window.Row(0), (std::vector<std::wstring>{L"1.", L"maps/world/a.map", L"1", L"16", stored(0), L"8"}));
    EXPECT_EQ(window.Row(1), (std::vector<std::wstring>{L"2.", L"notes.txt", L"1", offset1, stored(1), L"1"}));
    // The size column counts bytes: "map data" is 8, "N" is 1, and "caf\xE9 menu" is 9 because the
    // name byte 0xE9 is one byte. That byte shows in the grid as U+00E9.
    EXPECT_EQ(window.Row(2), (std::vector<std::wstring>{L"3.", L"caf\u00E9.txt", L"7", offset2, stored(2), L"9"}));
    EXPECT_EQ(window->Core().Listed().entryCount, 3);
    EXPECT_TRUE(window.Enabled(UnpackButtonId));
    // A fresh listing selects its first row.
    EXPECT_EQ(window.SelectedRow(), 0);
    EXPECT_EQ(window->Core().Listed().path, fs::path(Native(first)));
    // The dialog keeps the full chosen path, which the next showing splits into folder and file
    // name below.
    EXPECT_EQ(window->packageDialog.FileName, Native(first));

    // The next showing starts with the chosen path; a smaller package leaves only its own rows.
    FixturePackage one;
    one.Add(StoredFile("only.txt", "x"));
    const auto again = OpenThroughDialog(window, one.WriteTo(dir / "one.zuv"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].folder, Native(dir.path()));
    EXPECT_EQ(again[0].fileName, L"three.zuv");
    ASSERT_EQ(window.Rows(), 1);
    EXPECT_EQ(window.Cell(0, 1), L"only.txt");
    EXPECT_EQ(window->Core().Listed().entryCount, 1);
}

TEST(WindowCommands, FailingOpenShowsItsMessageKeepsTheListingAndDisablesUnpack) {
    // An entry count of 5 for three stored entries makes the reader run past the end of the data.
    FixturePackage cutShort = ThreeEntries();
    cutShort.entryCount = 5;
    FixturePackage negative = ThreeEntries();
    // A negative count is refused with a range error instead of a read.
    negative.entryCount = -1;
    const struct {
        std::string bytes;
        std::wstring message;
    } cases[] = {
        {cutShort.Bytes(), L"Read beyond end of file."},
        {negative.Bytes(), L"Range check error."},
        {ThreeEntries().Bytes().substr(0, 10), L"Read beyond end of file."},
    };
    // Each case gets a fresh folder and window, so the good three-row listing is the baseline that
    // the failure must leave untouched.
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.message);
        TestDir dir;
        Window window;
        OpenThroughDialog(window, ThreeEntries().WriteTo(dir / "good.zuv"));
        const auto listed = AllRows(window);

        const fs::path bad = dir / "bad.zuv";
        zuv::testing::WriteFileBytes(bad, failing.bytes);
        const auto seen = OpenThroughDialog(window, bad);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_FALSE(seen[1].fileDialog);
        EXPECT_EQ(seen[1].title, L"ZUV Unpacker");
        // The package first, then the system's text.
        EXPECT_EQ(seen[1].text, Native(bad) + L": " + failing.message);
        EXPECT_EQ(seen[1].icon, SeenDialog::Icon::Stop);
        EXPECT_EQ(seen[1].buttons, 1);
        // The old rows stay on screen, yet Unpack is disabled, so no unpack can run against the
        // package that failed to open.
        EXPECT_EQ(AllRows(window), listed);
        EXPECT_FALSE(window.Enabled(UnpackButtonId));
        EXPECT_TRUE(window.Enabled(OpenButtonId));
        // Focus returns to the grid once the message box is closed.
        EXPECT_EQ(::GetFocus(), window.Grid());
    }
}

TEST(WindowCommands, CancelledDialogKeepsTheListedPackageForUnpack) {
    TestDir dir;
    Window window;
    const fs::path listed = ThreeEntries().WriteTo(dir / "listed.zuv");
    OpenThroughDialog(window, listed);
    const auto rows = AllRows(window);

    DialogAnswers answers;
    // Cancel makes the file dialog return without a choice, so no open runs and no message box
    // follows.
    answers.Cancel();
    window.Click(OpenButtonId);
    window.Pump();
    EXPECT_EQ(answers.FileDialogsSeen(), 1);
    EXPECT_TRUE(answers.MessageTexts().empty());
    EXPECT_EQ(AllRows(window), rows);
    EXPECT_TRUE(window.Enabled(UnpackButtonId));
    EXPECT_EQ(window->Core().Listed().path, fs::path(Native(listed)));
    // A cancel does not overwrite the dialog's remembered path with anything.
    EXPECT_EQ(window->packageDialog.FileName, Native(listed));
}

TEST(WindowCommands, UnpackShowsEachFileAndItsRowThenTheIdleText) {
    TestDir dir;
    Window window;
    FixturePackage package;
    package.Add(StoredFile("maps/world/a.map", "map data")).Add(StoredFile("docs/b.txt", "B")).Add(StoredFile("readme.txt", "R"));
    OpenThroughDialog(window, package.WriteTo(dir / "data.zuv"));
    fs::create_directory(dir / "out");

    // The watch records a moment at each status change during the unpack: the status text, the
    // selected row and whether Open and Unpack are enabled.
    StatusWatch watch(window);
    const auto seen = UnpackInto(window, dir / "out");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].fileDialog);
    EXPECT_EQ(seen[0].fileName, L"just_select_the_directory");
    EXPECT_EQ(seen[0].fileType, L"");

    const std::vector<std::wstring> names = {L"maps/world/a.map", L"docs/b.txt", L"readme.txt"};
    const auto& moments = watch.Moments();
    // The first file is drawn at once; the others only where a frame fell while they were written, in
    // table order, each with its row; then the idle text.
    ASSERT_GE(moments.size(), 2u);
    // At most three per-file moments plus the final idle one.
    ASSERT_LE(moments.size(), 4u);
    EXPECT_EQ(moments.front().status, L"Extracting File: " + names.front());
    std::size_t file = 0;
    // Every moment but the last must name a file at or after the one matched before it. This
    // checks table order, and the selected row must equal that file's index. With moments for
    // a.map, readme.txt and the end, file goes 0 then 2, and the rows seen are 0 then 2.
    for (std::size_t moment = 0; moment + 1 < moments.size(); ++moment) {
        while (file < names.size() && moments[moment].status != L"Extracting File: " + names[file]) ++file;
        ASSERT_LT(file, names.size()) << moment;
        EXPECT_EQ(moments[moment].selectedRow, static_cast<int>(file));
        EXPECT_FALSE(moments[moment].openEnabled);
        EXPECT_FALSE(moments[moment].unpackEnabled);
    }
    // The end says how many files went where, and offers to show the folder.
    EXPECT_EQ(moments.back().status, L"3 files unpacked into " + Native(dir / "out" / "data"));
    EXPECT_TRUE(::IsWindowVisible(window->ShowFolderOffer->Handle()));
    EXPECT_TRUE(moments.back().openEnabled);
    EXPECT_TRUE(moments.back().unpackEnabled);
    // The selection stays on the last file written.
    EXPECT_EQ(window.SelectedRow(), 2);

    EXPECT_EQ(ReadFileBytes(dir / "out" / "data" / "maps" / "world" / "a.map"), "map data");
    EXPECT_EQ(ReadFileBytes(dir / "out" / "data" / "docs" / "b.txt"), "B");
    EXPECT_EQ(ReadFileBytes(dir / "out" / "data" / "readme.txt"), "R");
    // The destination dialog remembers the full chosen name, not just the folder.
    EXPECT_EQ(window->destinationDialog.FileName, Native(dir / "out" / "just_select_the_directory"));
    const auto next = UnpackInto(window, dir / "out");
    ASSERT_EQ(next.size(), 1u);
    // The next showing starts in the folder chosen, with the same name.
    EXPECT_EQ(next[0].folder, Native(dir / "out"));
    EXPECT_EQ(next[0].fileName, L"just_select_the_directory");
}

TEST(WindowCommands, SkippedNamesAreToldInAWarningBox) {
    TestDir dir;
    Window window;
    FixturePackage package;
    package.Add(StoredFile("../outside.txt", "O")).Add(StoredFile("inside.txt", "I"));
    OpenThroughDialog(window, package.WriteTo(dir / "unsafe.zuv"));
    fs::create_directory(dir / "out");

    const auto seen = UnpackInto(window, dir / "out");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, L"ZUV Unpacker");
    EXPECT_EQ(seen[1].icon, SeenDialog::Icon::Warning);
    EXPECT_NE(seen[1].text.find(L"../outside.txt"), std::wstring::npos) << seen[1].text;
    EXPECT_EQ(ReadFileBytes(dir / "out" / "unsafe" / "inside.txt"), "I");
    // Checked one level up, where the climbing name would have landed from out/unsafe.
    EXPECT_FALSE(fs::exists(dir / "out" / "outside.txt"));
    // The count covers only the file written, in the singular.
    EXPECT_EQ(window.Status(), L"1 file unpacked into " + Native(dir / "out" / "unsafe"));
}

TEST(WindowCommands, DuringAnUnpackButtonsAndDropsStartNothing) {
    TestDir dir;
    Window window;
    FixturePackage package;
    package.Add(StoredFile("first.txt", "1")).Add(StoredFile("second.txt", "2"));
    const fs::path file = package.WriteTo(dir / "pair.zuv");
    const fs::path other = ThreeEntries().WriteTo(dir / "other.zuv");
    OpenThroughDialog(window, file);
    fs::create_directory(dir / "out");
    const auto rows = AllRows(window);

    // The callback runs while the unpack is under way. It tries every way to start a second
    // command: clicks on both buttons, a raw WM_COMMAND that a disabled button could not send, and
    // a drop of another package.
    StatusWatch watch(window, [&] {
        window.Click(OpenButtonId);
        window.Click(UnpackButtonId);
        // The command itself, as a click on an enabled button would send it.
        ::SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(OpenButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(window->toolBar));
        window.Drop({other});
    });
    const auto seen = UnpackInto(window, dir / "out");
    // Proves the callback ran during the unpack, so the checks below are not vacuous.
    ASSERT_GE(watch.Moments().size(), 1u);
    // Only the destination dialog came up: no Open command ran, and the drop listed nothing.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(AllRows(window), rows);
    EXPECT_EQ(window->Core().Listed().path, fs::path(Native(file)));
    EXPECT_EQ(ReadFileBytes(dir / "out" / "pair" / "first.txt"), "1");
    EXPECT_EQ(ReadFileBytes(dir / "out" / "pair" / "second.txt"), "2");
    EXPECT_TRUE(window.Enabled(OpenButtonId));
    EXPECT_TRUE(window.Enabled(UnpackButtonId));

    // Once the unpack has ended, a drop lists again.
    window.Drop({other});
    EXPECT_EQ(window.Rows(), 3);
}

TEST(WindowCommands, CloseDuringAnUnpackAsksWhetherToStopAndClose) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "yes" : "no");
        TestDir dir;
        Window window;
        FixturePackage package;
        package.Add(StoredFile("first.txt", "1")).Add(StoredFile("second.txt", "2")).Add(StoredFile("third.txt", "3"));
        OpenThroughDialog(window, package.WriteTo(dir / "three.zuv"));
        fs::create_directory(dir / "out");

        // The close is sent from inside the unpack, once, and the window is checked right after.
        // It must still be open and visible, because the close only asks and is held until the
        // unpack returns.
        bool openDuringUnpack = false;
        bool asked = false;
        StatusWatch watch(window, [&] {
            if (asked) return;
            asked = true;
            ::SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
            openDuringUnpack = ::IsWindow(window.Handle()) && ::IsWindowVisible(window.Handle());
        });
        DialogAnswers answers;
        // The same answer goes to the file dialog's choice and to the "Stop unpacking and close?"
        // box, with Yes or No by case.
        answers.Choose(dir / "out" / "just_select_the_directory").PressInBoxes(stop ? IDYES : IDNO);
        window.Click(UnpackButtonId);
        EXPECT_TRUE(openDuringUnpack);
        EXPECT_EQ(answers.MessageTexts(), std::vector<std::wstring>{L"Stop unpacking and close?"});
        if (stop) {
            // The window goes once the stopped unpack has returned, and with it the message loop.
            EXPECT_TRUE(window.Pump());
            EXPECT_FALSE(::IsWindow(window.Handle()));
        } else {
            // After No the unpack runs on to its last file.
            EXPECT_EQ(ReadFileBytes(dir / "out" / "three" / "third.txt"), "3");
            // After No, Pump reports no end of the message loop and the window stays shown.
            EXPECT_FALSE(window.Pump());
            EXPECT_TRUE(::IsWindowVisible(window.Handle()));
        }
    }
}

TEST(WindowCommands, DropOfAPackageListsItWithoutTheDialog) {
    TestDir dir;
    Window window;
    const fs::path package = ThreeEntries().WriteTo(dir / "dropped.zuv");
    DialogAnswers answers;
    // Only the first dropped file is opened; the second does not even exist.
    window.Drop({package, dir / "second.zuv"});
    window.Pump();
    // A drop lists without any dialog or message box.
    EXPECT_TRUE(answers.Seen().empty());
    EXPECT_EQ(window.Rows(), 3);
    EXPECT_TRUE(window.Enabled(UnpackButtonId));
    EXPECT_EQ(window->Core().Listed().path, fs::path(Native(package)));
    // The dialog's own name is not the drop's: the next showing starts where it was.
    EXPECT_EQ(window->packageDialog.FileName, L"");
}

TEST(WindowCommands, DropOfANonPackageIsToldAndOpensNothing) {
    TestDir dir;
    const fs::path package = ThreeEntries().WriteTo(dir / "real.zuv");
    for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
             {"PACK.ZUV"}, {"pack.Zuv"}, {"pack.zuv.bak"}, {"pack"}, {"notes.txt", "real.zuv"}}) {
        SCOPED_TRACE(names[0]);
        for (const std::string& name : names)
            if (name != "real.zuv") ThreeEntries().WriteTo(dir / name);
        Window window;
        DialogAnswers answers;
        std::vector<fs::path> files;
        for (const std::string& name : names) files.push_back(dir / name);
        window.Drop(files);
        window.Pump();
        EXPECT_EQ(answers.MessageTexts(),
                  std::vector<std::wstring>{L"The file \"" + Native(files[0]) +
                                            L"\" is not a ZUV package: only files ending in \".zuv\" open."});
        // The empty window's single blank row stays.
        EXPECT_EQ(window.Rows(), 1);
        EXPECT_EQ(window.Cell(0, 1), L"");
        EXPECT_FALSE(window.Enabled(UnpackButtonId));
        EXPECT_TRUE(window->Core().Listed().path.empty());
    }
}
