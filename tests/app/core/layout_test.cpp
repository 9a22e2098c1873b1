// The window's layout as the core decides it for every face: the grid's column widths, the caption,
// the context menu's cut names and the keyboard's commands.
#include <gtest/gtest.h>

#include "app/core/application_title.h"
#include "app/core/middle_cut.h"
#include "tests/app/core/fake_face.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

namespace fs = std::filesystem;
using zuv::testing::EmptyFile;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;

namespace {

// A face that keeps the captions it was given.
class TitledFace : public FakeFace {
public:
    std::vector<std::string> titles;
    void SetWindowTitle(const std::string& title) override { titles.push_back(title); }
};

// Every character 7 pixels wide, a cell's margins 10, a heading's margins 6 and its sort mark 14.
class FixedPitch : public TextMeasure {
public:
    explicit FixedPitch(const GridCells& cells) : cells_(cells) {}
    int CellWidth(const std::string& text) const override { return 7 * static_cast<int>(text.size()) + 10; }
    int HeadingWidth(int column, bool withSortMark) const override {
        return 7 * static_cast<int>(cells_.HeaderText(column).size()) + 6 + (withSortMark ? 14 : 0);
    }

private:
    const GridCells& cells_;
};

void Open(FakeFace& face, const fs::path& package) {
    face.Choose(package);
    face.core.OpenClicked();
}

TEST(MiddleCut, KeepsShortTextAndCutsLongTextBetweenWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t characters;
        std::string cut;
    };
    const std::vector<Case> cases{
        {"short.txt", 9, "short.txt"},
        {"abcdefghij", 5, "ab\xE2\x80\xA6ij"},
        {"abcdefghij", 6, "abc\xE2\x80\xA6ij"},
        // Three two-byte characters on each side: none is split.
        {"\xC3\xA9\xC3\xA9\xC3\xA9xxxx\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9\xC3\xA9\xE2\x80\xA6\xC3\xA9\xC3\xA9"},
    };
    for (const Case& each : cases) EXPECT_EQ(CutInMiddle(each.text, each.characters), each.cut) << each.text;
}

TEST(Layout, TheContextMenuCutsALongNameInItsMiddle) {
    ContextMenuState state;
    const std::string longName = "folder/" + std::string(90, 'a') + "-the-end.txt";
    state.storedName = longName;
    state.extractable = true;
    const std::vector<ContextMenuItem> items = ContextMenuItems(state);
    EXPECT_EQ(items[0].text, "Extract \"" + std::string(20, 'a') + "\xE2\x80\xA6" + "aaaaaaa-the-end.txt\"\xE2\x80\xA6");
    EXPECT_EQ(items[1].text, "Open \"" + std::string(20, 'a') + "\xE2\x80\xA6" + "aaaaaaa-the-end.txt\"");
    // The whole name is still the one copied and asked about.
    EXPECT_EQ(MenuName(longName), std::string(90, 'a') + "-the-end.txt");
}

TEST(Layout, NumberColumnsFitTheirWidestValueAndTheNameTakesTheRest) {
    TestDir dir;
    FixturePackage package;
    for (int i = 0; i < 12; ++i) package.Add(EmptyFile("f" + std::to_string(i)));
    package.entries[4].size = 1468006400;
    package.entries[7].version = 31234;
    FakeFace face;
    const FixedPitch measure(face.core.Cells());
    face.core.WindowCreated();

    // Before a package: the headings decide ("Compressed" 76, "Size" 34), without a sort mark's room
    // in table order; the numbering fits "1.".
    ColumnWidthList empty = face.core.GridColumnWidths(500, measure);
    EXPECT_EQ(empty, (ColumnWidthList{24, 500 - 24 - 55 - 48 - 76 - 34, 55, 48, 76, 34}));

    Open(face, package.WriteTo(dir / "twelve.zuv"));
    ColumnWidthList widths = face.core.GridColumnWidths(700, measure);
    EXPECT_EQ(widths[0], 7 * 3 + 10);   // "12."
    EXPECT_EQ(widths[2], 55);            // "31234" is narrower than "Version"
    EXPECT_EQ(widths[5], 7 * 10 + 10);  // "1468006400"
    int sum = 0;
    for (const int width : widths) sum += width;
    EXPECT_EQ(sum, 700);
    // A window too narrow for all: the name keeps its design width of 64 (above its heading's 62), and
    // the grid scrolls.
    EXPECT_EQ(face.core.GridColumnWidths(100, measure)[1], 64);
    // The widths do not change with the filter: the widest value of the listing stays.
    face.core.FilterChanged("f1");
    EXPECT_EQ(face.core.GridColumnWidths(700, measure), widths);
    face.core.FilterChanged("");

    // The sorted column's heading alone has room for its mark: "Version" widens, the name gives it up,
    // and a value wider than the heading and its mark ("1468006400") keeps its width.
    face.core.HeaderClicked(2);
    const ColumnWidthList sorted = face.core.GridColumnWidths(700, measure);
    EXPECT_EQ(sorted[2], 55 + 14);
    EXPECT_EQ(sorted[1], widths[1] - 14);
    face.core.HeaderClicked(5);
    EXPECT_EQ(face.core.GridColumnWidths(700, measure), widths);
    face.core.HeaderClicked(1);
    EXPECT_EQ(face.core.GridColumnWidths(100, measure)[1], 62 + 14);
    face.core.HeaderClicked(0);

    // A column the user dragged keeps its width until another package is listed.
    face.core.ColumnDragged(5, 40);
    face.core.ColumnDragged(1, 300);
    widths = face.core.GridColumnWidths(900, measure);
    EXPECT_EQ(widths[5], 40);
    EXPECT_EQ(widths[1], 300);
    // On a screen of twice the DPI they stay as wide as they looked; and back.
    face.core.PixelsScaled(192, 96);
    EXPECT_EQ(face.core.GridColumnWidths(1800, measure)[5], 80);
    EXPECT_EQ(face.core.GridColumnWidths(1800, measure)[1], 600);
    face.core.PixelsScaled(96, 192);
    EXPECT_EQ(face.core.GridColumnWidths(900, measure)[5], 40);
    Open(face, package.WriteTo(dir / "again.zuv"));
    EXPECT_EQ(face.core.GridColumnWidths(700, measure)[5], 80);
}

TEST(Layout, TheCaptionNamesTheListedPackage) {
    TestDir dir;
    TitledFace face;
    face.core.WindowCreated();
    const fs::path first = FixturePackage().Add(StoredFile("a.txt", "a")).WriteTo(dir / "first.zuv");
    Open(face, first);
    ASSERT_FALSE(face.titles.empty());
    EXPECT_EQ(face.titles.back(), "first.zuv - ZUV Unpacker");
    // A file that is no package leaves the listing, and so the caption, as they were.
    zuv::testing::WriteFileBytes(dir / "no.zuv", "not a package at all");
    Open(face, dir / "no.zuv");
    EXPECT_EQ(face.titles.back(), "first.zuv - ZUV Unpacker");
    Open(face, FixturePackage().Add(EmptyFile("b")).WriteTo(dir.path() / fs::path(u8"caf\u00e9 2.zuv")));
    EXPECT_EQ(face.titles.back(), "caf\xC3\xA9 2.zuv - ZUV Unpacker");
}

TEST(Layout, KeysRunTheButtonsCommandsAndEnterOpensTheCurrentFile) {
    TestDir dir;
    FakeFace face;
    face.core.WindowCreated();
    const fs::path package =
        FixturePackage().Add(StoredFile("a.txt", "a")).Add(StoredFile("b.txt", "bb")).WriteTo(dir / "two.zuv");
    // Unpack is off until a package is listed: its key does nothing.
    face.core.KeyCommandPressed(KeyCommand::Unpack, 0);
    EXPECT_TRUE(face.dialogsShown.empty());
    face.Choose(package);
    face.core.KeyCommandPressed(KeyCommand::Open, 0);
    EXPECT_EQ(face.core.Cells().Rows(), 2);
    face.core.KeyCommandPressed(KeyCommand::OpenCurrentFile, 1);
    ASSERT_EQ(face.opened.size(), 1u);
    EXPECT_EQ(face.opened[0].filename(), "b.txt");
    face.Choose(dir / "out" / "x");
    fs::create_directories(dir / "out");
    face.core.KeyCommandPressed(KeyCommand::Unpack, 0);
    EXPECT_TRUE(fs::exists(dir / "out" / "two" / "b.txt"));
    EXPECT_EQ(face.dialogsShown,
              (std::vector<WindowFace::Dialog>{WindowFace::Dialog::Package, WindowFace::Dialog::Destination}));
}

}  // namespace
