// The folder view through a recording face: folder rows before files with their counts and totals,
// entering and leaving folders, the path bar, the filter's scope, and the commands on a folder row.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/core/fake_face.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

namespace fs = std::filesystem;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
using Names = std::vector<std::string>;

namespace {

// Folders and files interleaved in byte order ("b/" between "a.txt" and "c.txt"), a "\" separator, a
// name that would leave the package folder, and a path stored twice (the later one is the file).
FixturePackage Tree() {
    FixturePackage package;
    package.Add(StoredFile("c.txt", "ccc"))
        .Add(StoredFile("b\\one.txt", "1"))
        .Add(StoredFile("b/deep/two.txt", "22"))
        .Add(StoredFile("a.txt", "a"))
        .Add(StoredFile("../escape.txt", "x"))
        .Add(StoredFile("b/deep/two.txt", "2222"))
        .Add(StoredFile("d/three.map", "333"));
    return package;
}

Names Column(const FakeFace& face, int column) {
    Names texts;
    for (int row = 0; row < face.core.Cells().Rows(); ++row) texts.push_back(face.core.Cells().Text(row, column));
    return texts;
}

Names FilesBelow(const fs::path& folder) {
    Names files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_directory()) files.push_back(fs::relative(item.path(), folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct FolderViewTest : ::testing::Test {
    TestDir dir;
    FakeFace face;
    void SetUp() override {
        face.Choose(Tree().WriteTo(dir / "pkg.zuv"));
        face.core.OpenClicked();
        face.core.FoldersToggled(true);
        ASSERT_TRUE(face.failureBoxes.empty());
    }
};

}  // namespace

TEST_F(FolderViewTest, ListsFoldersFirstWithTheirCountAndTotalsAndWalksInAndOut) {
    EXPECT_EQ(Column(face, 1), (Names{"b/", "d/", "a.txt", "c.txt"}));
    // Folder rows: no number, no version; the files below them, their compressed sizes and sizes.
    EXPECT_EQ(face.Row(0)[0], "");
    EXPECT_EQ(face.Row(0)[3], "2 files");
    EXPECT_EQ(face.Row(0)[5], "5");  // "1" and the later "2222"
    EXPECT_EQ(face.Row(1)[3], "1 file");
    EXPECT_EQ(face.Row(2)[0], "4.");  // a file row keeps its entry's number
    ASSERT_FALSE(face.folderBars.empty());
    EXPECT_TRUE(face.folderBars.back().shown);
    EXPECT_EQ(face.folderBars.back().path, "/");
    EXPECT_FALSE(face.folderBars.back().upEnabled);
    EXPECT_FALSE(face.core.EntryAt(0));

    // A file row is no folder; a folder row enters, its first row current.
    EXPECT_FALSE(face.core.FolderRowActivated(2));
    ASSERT_TRUE(face.core.FolderRowActivated(0));
    EXPECT_EQ(Column(face, 1), (Names{"deep/", "one.txt"}));
    EXPECT_EQ(face.folderBars.back().path, "/b");
    EXPECT_TRUE(face.folderBars.back().upEnabled);
    EXPECT_EQ(face.rowsSelected.back(), 0);
    ASSERT_TRUE(face.core.FolderRowActivated(0));
    EXPECT_EQ(Column(face, 1), (Names{"two.txt"}));
    EXPECT_EQ(face.Row(0)[5], "4");

    // Up: the folder left is the current row; nothing above the package folder.
    face.core.FolderUpPressed();
    EXPECT_EQ(face.folderBars.back().path, "/b");
    EXPECT_EQ(face.rowsSelected.back(), 0);
    face.core.FolderUpPressed();
    EXPECT_EQ(face.rowsSelected.back(), 0);
    EXPECT_EQ(face.folderBars.back().path, "/");
    const std::size_t bars = face.folderBars.size();
    face.core.FolderUpPressed();
    EXPECT_EQ(face.folderBars.size(), bars);

    // The path bar: "\" and "/" alike; a folder the package lacks is told and changes nothing.
    face.core.FolderPathEntered("\\b\\deep\\");
    EXPECT_EQ(Column(face, 1), (Names{"two.txt"}));
    face.core.FolderPathEntered("/nowhere");
    ASSERT_EQ(face.failureBoxes.size(), 1u);
    EXPECT_EQ(face.failureBoxes[0], "The package has no folder \"/nowhere\".");
    EXPECT_EQ(face.folderBars.back().path, "/b/deep");
    EXPECT_EQ(Column(face, 1), (Names{"two.txt"}));

    // The flat list again: every entry, the unsafe name and the replaced one included, the current
    // file still current.
    face.core.FoldersToggled(false);
    EXPECT_FALSE(face.folderBars.back().shown);
    EXPECT_EQ(face.core.Cells().Rows(), 7);
    EXPECT_EQ(face.rowsSelected.back(), 5);
}

TEST_F(FolderViewTest, TheFilterSearchesThePackageOrTheCurrentFolderAndBelow) {
    face.core.FolderPathEntered("b");
    face.core.FilterChanged("txt");
    // The whole package, by default: paths from the package folder, files only, in path order.
    EXPECT_EQ(Column(face, 1), (Names{"a.txt", "b/deep/two.txt", "b/one.txt", "c.txt"}));
    EXPECT_EQ(face.Status(), "4 of 7 stored files shown");
    face.core.FilterScopeChanged(FilterScope::FolderAndBelow);
    EXPECT_EQ(face.folderBars.back().scope, FilterScope::FolderAndBelow);
    EXPECT_EQ(Column(face, 1), (Names{"deep/two.txt", "one.txt"}));
    // Sorted by size, as the flat list sorts.
    face.core.HeaderClicked(5);
    EXPECT_EQ(Column(face, 1), (Names{"one.txt", "deep/two.txt"}));
    face.core.HeaderClicked(5);
    EXPECT_EQ(Column(face, 1), (Names{"deep/two.txt", "one.txt"}));
    // No filter: the folder again, its folders sorted by their totals too.
    face.core.FilterChanged("");
    face.core.FolderUpPressed();
    EXPECT_EQ(Column(face, 1), (Names{"b/", "d/", "c.txt", "a.txt"}));
}

TEST_F(FolderViewTest, AFolderRowStandsForEveryFileBelowIt) {
    fs::create_directory(dir / "out");
    EXPECT_EQ(face.core.EntriesOfRow(0), (std::vector<std::int32_t>{1, 5}));
    EXPECT_EQ(face.core.EntriesOfRow(2), (std::vector<std::int32_t>{3}));
    EXPECT_TRUE(face.core.EntriesOfRow(9).empty());

    const std::vector<ContextMenuItem> menu = face.core.ContextMenu(0);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].text, "Extract \"b/\"\xE2\x80\xA6");
    EXPECT_TRUE(menu[0].enabled);
    EXPECT_EQ(menu[1].text, "Open \"b/\"");
    face.Choose(dir / "out" / "just_select_the_directory");
    face.core.ContextMenuChosen(MenuCommand::Extract, 0);
    EXPECT_EQ(FilesBelow(dir / "out"), (Names{"pkg/b/deep/two.txt", "pkg/b/one.txt"}));
    face.core.ContextMenuChosen(MenuCommand::CopyName, 1);
    EXPECT_EQ(face.clipboard.back(), "d/");
    // "Open" enters the folder and writes nothing.
    face.core.ContextMenuChosen(MenuCommand::Open, 1);
    EXPECT_EQ(Column(face, 1), (Names{"three.map"}));
    EXPECT_TRUE(face.opened.empty());
    EXPECT_TRUE(face.failureBoxes.empty());
}

TEST(FolderView, WaitsForAPackageAndListsTheFolderOfEachNewOne) {
    TestDir dir;
    FakeFace face;
    face.core.FoldersToggled(true);
    EXPECT_TRUE(face.folderBars.back().shown);
    EXPECT_EQ(face.core.Cells().Rows(), 1);  // the empty row of the first window
    face.Choose(Tree().WriteTo(dir / "pkg.zuv"));
    face.core.OpenClicked();
    EXPECT_EQ(Column(face, 1), (Names{"b/", "d/", "a.txt", "c.txt"}));
    face.core.FolderRowActivated(0);
    FixturePackage other;
    other.Add(StoredFile("x/y.txt", "y"));
    face.Choose(other.WriteTo(dir / "other.zuv"));
    face.core.OpenClicked();
    EXPECT_EQ(Column(face, 1), (Names{"x/"}));
    EXPECT_EQ(face.folderBars.back().path, "/");
    EXPECT_TRUE(face.failureBoxes.empty());

    // A listing that fails part way shows no folder of the package before it.
    face.core.FolderRowActivated(0);
    ASSERT_EQ(face.folderBars.back().path, "/x");
    FixturePackage far = Tree();
    far.entries[1].offset = 0x80000000u;
    face.Choose(far.WriteTo(dir / "far.zuv"));
    face.core.OpenClicked();
    EXPECT_EQ(face.failureBoxes, Names{(dir / "far.zuv").string() + ": Range check error."});
    EXPECT_EQ(face.folderBars.back().path, "/");
    EXPECT_FALSE(face.folderBars.back().upEnabled);
    EXPECT_EQ(face.core.Cells().Rows(), 7);
}

TEST_F(FolderViewTest, TheColumnsFitAFoldersTotalsWiderThanAnyFile) {
    // "b/" holds 1 + 4 bytes, more than any file; its count "2 files" stands in the Offset column.
    EXPECT_EQ(face.core.Cells().WidestText(5), "5");
    EXPECT_EQ(face.core.Cells().WidestText(3), "2 files");
}

TEST_F(FolderViewTest, ASelectionWithFolderRowsTakesEveryFileBelowThem) {
    // Rows: "b/", "d/", "a.txt", "c.txt"; "b/" and "d/" with "c.txt" hold four files.
    face.core.SelectionChanged(RowSelection({{0, 1}, {3, 3}}));
    const std::vector<ContextMenuItem> menu = face.core.ContextMenu(1);
    const bool offered = std::any_of(menu.begin(), menu.end(), [](const ContextMenuItem& item) {
        return item.text.rfind("Extract 4 selected files", 0) == 0;
    });
    EXPECT_TRUE(offered);

    const std::vector<fs::path> files = face.core.DragOutFiles(0);
    Names names;
    for (const fs::path& file : files) names.push_back(file.filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"c.txt", "one.txt", "three.map", "two.txt"}));
    for (const fs::path& file : files) EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_TRUE(face.failureBoxes.empty());
}
