// The grid's texts over listings: numbering, the columns' order, shrinking, and a listing that a number
// the grid cannot show ends part way over what was listed before.
#include <gtest/gtest.h>

#include "app/core/grid_cells.h"
#include "tests/app/core/entry_rows.h"
#include "zuv/common/errors.h"

using namespace zuv::app;

namespace {

using Row = std::vector<std::string>;

std::shared_ptr<const zuv::EntryTable> Table(const std::vector<zuv::PackageEntry>& entries) {
    return std::make_shared<const zuv::EntryTable>(entries);
}

Row RowOf(const GridCells& cells, int row) {
    Row texts;
    for (int column = 0; column < GridCells::ColumnCount; ++column) texts.push_back(cells.Text(row, column));
    return texts;
}

TEST(GridCells, StartsWithOneNumberedEmptyRow) {
    const GridCells cells;
    EXPECT_EQ(cells.Rows(), 1);
    EXPECT_EQ(RowOf(cells, 0), (Row{"1.", "", "", "", "", ""}));
}

TEST(GridCells, ListsNameVersionOffsetCompressedAndSizeThenShrinks) {
    GridCells cells;
    cells.List(Table({Entry("maps/a.map", 16, 30, 100, 7), Entry("caf\xE9.txt", 46, 0, 0)}), 2);
    EXPECT_EQ(cells.Rows(), 2);
    EXPECT_EQ(RowOf(cells, 0), (Row{"1.", "maps/a.map", "7", "16", "30", "100"}));
    EXPECT_EQ(RowOf(cells, 1), (Row{"2.", "caf\xC3\xA9.txt", "1", "46", "0", "0"}));

    cells.List(Table({Entry("only", 16, 5, 5)}), 1);
    EXPECT_EQ(cells.Rows(), 1);
    EXPECT_EQ(RowOf(cells, 0), (Row{"1.", "only", "1", "16", "5", "5"}));
    // Outside the grid there is nothing.
    EXPECT_EQ(cells.Text(1, 1), "");
    EXPECT_EQ(cells.Text(0, 6), "");
}

TEST(GridCells, ANumberPastTheSigned32BitRangeEndsTheListingAtItsCellOverTheOldOne) {
    GridCells cells;
    cells.List(Table({Entry("old0", 16, 1, 1), Entry("old1", 17, 2, 2)}), 2);

    // Row 1's offset cannot be shown: row 0 and row 1's name and version are new, the rest is old, and
    // row 2, which the grid did not have, stays empty.
    EXPECT_THROW(cells.List(Table({Entry("new0", 16, 3, 3), Entry("new1", 0x80000000u, 4, 4, 9),
                                   Entry("new2", 20, 5, 5)}),
                            3),
                 zuv::Error);
    EXPECT_EQ(cells.Rows(), 3);
    EXPECT_EQ(RowOf(cells, 0), (Row{"1.", "new0", "1", "16", "3", "3"}));
    EXPECT_EQ(RowOf(cells, 1), (Row{"2.", "new1", "9", "17", "2", "2"}));
    EXPECT_EQ(RowOf(cells, 2), (Row{"3.", "", "", "", "", ""}));

    // A complete listing afterwards shows only itself.
    cells.List(Table({Entry("a", 16, 1, 1), Entry("b", 17, 1, 1), Entry("c", 18, 1, 1)}), 3);
    EXPECT_EQ(RowOf(cells, 1), (Row{"2.", "b", "1", "17", "1", "1"}));
}

TEST(GridCells, MoreRowsThanEntriesLeaveTheRestAsTheyWere) {
    GridCells cells;
    cells.List(Table({Entry("x", 16, 1, 1)}), 3);
    EXPECT_EQ(cells.Rows(), 3);
    EXPECT_EQ(RowOf(cells, 0), (Row{"1.", "x", "1", "16", "1", "1"}));
    EXPECT_EQ(RowOf(cells, 2), (Row{"3.", "", "", "", "", ""}));
    cells.List(Table({}), -5);
    EXPECT_EQ(cells.Rows(), 0);
}

}  // namespace
