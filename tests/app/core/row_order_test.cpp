// The order of the rows after clicks on the header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "app/core/name_order.h"
#include "app/core/row_order.h"
#include "tests/app/core/entry_rows.h"

using namespace zuv::app;

namespace {

TEST(RowOrder, ClicksSortByAColumnReverseOnTheSecondAndColumnZeroRestores) {
    EXPECT_EQ(OrderAfterHeaderClick({}, 5), (RowOrder{5, false}));
    EXPECT_EQ(OrderAfterHeaderClick({5, false}, 5), (RowOrder{5, true}));
    EXPECT_EQ(OrderAfterHeaderClick({5, true}, 5), (RowOrder{5, false}));
    EXPECT_EQ(OrderAfterHeaderClick({5, true}, 1), (RowOrder{1, false}));
    EXPECT_EQ(OrderAfterHeaderClick({3, true}, 0), (RowOrder{}));

    // Sizes 9 and 10 sort as numbers, not as texts; "a" < "B" < "C" < "\xE9" as names; equal keys keep
    // table order in both directions; index 5 has no entry and goes last.
    const zuv::EntryTable table(std::vector<zuv::PackageEntry>{
        Entry("a", 100, 4, 10, 2), Entry("\xE9", 16, 4, 9, 1), Entry("B", 50, 3, 0x90000000u, 2),
        Entry("a", 40, 4, 9, 3), Entry("C", 60, 1, 1, 1)});
    const struct {
        RowOrder order;
        std::vector<std::int32_t> sorted;
    } cases[] = {
        {{0, false}, {0, 1, 2, 3, 4, 5}},  // table order
        {{1, false}, {0, 3, 2, 4, 1, 5}},  // names
        {{1, true}, {1, 4, 2, 0, 3, 5}},   // names, reversed: equal ones still in table order
        {{2, false}, {1, 4, 0, 2, 3, 5}},  // versions
        {{3, false}, {1, 3, 2, 4, 0, 5}},  // offsets
        {{4, true}, {0, 1, 3, 2, 4, 5}},   // compressed sizes, reversed
        {{5, false}, {4, 1, 3, 0, 2, 5}},  // 0x90000000 is a large size, not a negative one
        {{5, true}, {2, 0, 1, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> entries{0, 1, 2, 3, 4, 5};
        SortEntries(entries, table, c.order);
        EXPECT_EQ(entries, c.sorted) << c.order.column << (c.order.descending ? " down" : " up");
    }
}

// The grid's sort by name, which compares keys made once in one buffer, orders a table exactly as
// CompareNames orders its names, both ways, with names alike in either order still in table order.
TEST(RowOrder, NamesSortAsCompareNamesOrdersThem) {
    using namespace std::string_literals;
    const std::vector<std::string> names{
        "file10", "File2", "file2", "file02", "b/x", "B/y", "a", "A", "docs\\b\\x", "docs/a.txt", "v1.10", "v1.9",
        "a0b", "a00b", "x"s + '\0' + "y", "x\1y", "x\2y", "xy", "1/1/1", "1/1", "", "/", "//", "a/", "\xE9t\xE9",
        std::string(300, '9'), std::string(299, '9') + "8", "z" + std::string(256, '1') + "a", "Z" + std::string(256, '1'),
        "file2", "file10"};
    std::vector<zuv::PackageEntry> entries;
    for (const std::string& name : names) {
        // The key's room as the sort makes it, without a byte more.
        EXPECT_LE(NameSortKey(name).size(), NameSortKeyBound(name)) << name;
        entries.push_back(Entry(name, 16, 1, 1));
    }
    const zuv::EntryTable table(entries);
    std::vector<std::int32_t> expected(names.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::int32_t a, std::int32_t b) { return CompareNames(names[a], names[b]) < 0; });
    std::vector<std::int32_t> ascending(names.size());
    std::iota(ascending.begin(), ascending.end(), 0);
    SortEntries(ascending, table, {1, false});
    EXPECT_EQ(ascending, expected);

    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::int32_t a, std::int32_t b) { return CompareNames(names[b], names[a]) < 0; });
    std::vector<std::int32_t> descending(names.size());
    std::iota(descending.begin(), descending.end(), 0);
    SortEntries(descending, table, {1, true});
    EXPECT_EQ(descending, expected);
}

}  // namespace
