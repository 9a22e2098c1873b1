// The grid's selection: the rows a face reports, the context menu's "Extract N selected files…", and a
// drag of a selection, which takes out every file of it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/row_selection.h"
#include "tests/app/core/fake_face.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

namespace fs = std::filesystem;
using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
using Names = std::vector<std::string>;

namespace {

std::vector<std::pair<std::int32_t, std::int32_t>> Pairs(const RowSelection& selection) {
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (const RowRange& range : selection.Ranges()) pairs.emplace_back(range.first, range.last);
    return pairs;
}

TEST(RowSelection, RangesAreSortedJoinedAndCountedOnce) {
    struct Case {
        std::vector<RowRange> given;
        std::vector<std::pair<std::int32_t, std::int32_t>> kept;
        std::int64_t rows;
    };
    const std::vector<Case> cases = {
        {{}, {}, 0},
        {{{4, 4}}, {{4, 4}}, 1},
        {{{7, 9}, {0, 2}}, {{0, 2}, {7, 9}}, 6},  // out of order
        {{{0, 5}, {3, 8}}, {{0, 8}}, 9},          // overlapping
        {{{0, 1}, {2, 3}}, {{0, 3}}, 4},          // touching
        {{{5, 4}, {1, 1}}, {{1, 1}}, 1},          // a range backwards is none
        {{{0, 9}, {2, 3}}, {{0, 9}}, 10},         // inside another
    };
    for (const Case& test : cases) {
        const RowSelection selection(test.given);
        EXPECT_EQ(Pairs(selection), test.kept);
        EXPECT_EQ(selection.RowCount(), test.rows);
    }
    const RowSelection selection({{2, 3}, {7, 7}});
    Names contained;
    for (std::int32_t row = -1; row < 10; ++row) {
        if (selection.Contains(row)) contained.push_back(std::to_string(row));
    }
    EXPECT_EQ(contained, (Names{"2", "3", "7"}));
}

FixturePackage FiveEntries() {
    FixturePackage package;
    package.Add(StoredFile("maps/a.map", "map a"))
        .Add(StoredFile("b.txt", "bb"))
        .Add(StoredFile("docs/c.txt", "ccc"))
        .Add(StoredFile("maps/d.map", "map d"))
        .Add(StoredFile("e.txt", "eeeee"));
    return package;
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

std::vector<std::string> MenuTexts(const FakeFace& face, std::int32_t row) {
    std::vector<std::string> texts;
    for (const ContextMenuItem& item : face.core.ContextMenu(row)) texts.push_back(item.text);
    return texts;
}

TEST(Selection, ExtractSelectedTakesTheSelectedRowsEntriesAsUnpackDoes) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FakeFace face;
    face.Choose(FiveEntries().WriteTo(dir / "pkg.zuv"));
    face.core.OpenClicked();
    face.core.HeaderClicked(5);  // sizes 2, 3, 5, 5, 5: b.txt, docs/c.txt, then the rest
    ASSERT_EQ(face.core.Cells().Text(0, 1), "b.txt");

    // Rows 0 and 1 with Shift, row 4 with Ctrl.
    face.core.SelectionChanged(RowSelection({{0, 1}, {4, 4}}));
    const std::string item = "Extract 3 selected files\xE2\x80\xA6";
    EXPECT_EQ(MenuTexts(face, 4).at(1), item);
    // Opened on a row outside the selection, or with one row selected, the menu is the row's own.
    for (const std::int32_t row : {2, 3}) EXPECT_EQ(MenuTexts(face, row).size(), 3u) << row;
    face.Choose(dir / "out" / "x");
    face.core.ContextMenuChosen(MenuCommand::ExtractSelected, 0);
    EXPECT_EQ(FilesBelow(dir / "out"), (Names{"pkg/b.txt", "pkg/docs/c.txt", "pkg/e.txt"}));
    EXPECT_EQ(face.progress.front().counterText, "0 of 3");
    // Chosen on a row that is not among them, the item takes nothing.
    face.core.ContextMenuChosen(MenuCommand::ExtractSelected, 2);
    EXPECT_EQ(face.dialogsShown.size(), 2u);  // the package and the one destination

    // With a filter, the selection's item comes before the shown files'; a new filter starts the
    // selection again.
    face.core.FilterChanged("*.map");
    EXPECT_TRUE(face.core.Selection().Empty());
    face.core.SelectionChanged(RowSelection({{0, 1}}));
    EXPECT_EQ(MenuTexts(face, 0), (Names{"Extract \"a.map\"\xE2\x80\xA6", "Extract 2 selected files\xE2\x80\xA6",
                                         "Extract 2 shown files\xE2\x80\xA6", "Open \"a.map\"", "Copy name"}));
    face.core.SelectionChanged(RowSelection({{0, 0}}));
    EXPECT_EQ(MenuTexts(face, 0).size(), 4u);
    EXPECT_TRUE(face.failureBoxes.empty());
}

TEST(Selection, ADragOfASelectionTakesOutEveryFileOfIt) {
    TestDir dir;
    FakeFace face;
    face.Choose(FiveEntries().WriteTo(dir / "pkg.zuv"));
    face.core.OpenClicked();
    face.core.SelectionChanged(RowSelection({{0, 0}, {2, 3}}));

    const std::vector<fs::path> files = face.core.DragOutFiles(2);
    ASSERT_EQ(files.size(), 3u);
    Names names, bytes;
    for (const fs::path& file : files) {
        EXPECT_TRUE(file.string().starts_with(face.core.TemporaryFolder().Path().string()));
        names.push_back(file.filename().string());
        bytes.push_back(ReadFileBytes(file));
    }
    EXPECT_EQ(names, (Names{"a.map", "c.txt", "d.map"}));
    EXPECT_EQ(bytes, (Names{"map a", "ccc", "map d"}));
    // A drag of a row outside the selection takes that row alone, into a folder of its own.
    const std::vector<fs::path> one = face.core.DragOutFiles(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(ReadFileBytes(one.front()), "bb");
    EXPECT_NE(one.front().parent_path().parent_path(), files.front().parent_path().parent_path());
    // A new listing forgets the selection.
    face.Choose(dir / "pkg.zuv");
    face.core.OpenClicked();
    EXPECT_TRUE(face.core.Selection().Empty());
    EXPECT_EQ(face.core.DragOutFiles(2).size(), 1u);
}

}  // namespace
