// The order of stored names: folder by folder, case ignored, numbers by value, and total.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/name_order.h"

using namespace zuv::app;

namespace {

TEST(NameOrder, SortsAsAFileManagerDoes) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"aio", "CLI"},                      // case ignored
        {"file2", "file10"},                 // digit runs by value
        {"file2.txt", "file10.txt"},
        {"v1.9", "v1.10"},
        {"file007", "file8"},                // leading zeros add nothing
        {"a/z.txt", "a-b"},                  // a folder's names stay together
        {"docs/b/x", "docs/a.txt"},          // subfolders before files
        {"src\\main.c", "readme"},           // "\" separates folders too
        {"a/file2", "a/file10"},
        {"abc", "abcd"},                     // a prefix first
        {"File1", "file1"},                  // alike: bytes decide, so the order is total
        {"file01", "file1"},
        {"z", "\xE9"},                       // bytes above ASCII by value
        {"99999999999999999999", "100000000000000000000"},  // runs longer than any integer
    };
    for (const auto& c : cases) {
        EXPECT_LT(CompareNames(c.before, c.after), 0) << c.before << " / " << c.after;
        EXPECT_GT(CompareNames(c.after, c.before), 0) << c.after << " / " << c.before;
    }
    EXPECT_EQ(CompareNames("a/File10", "a/File10"), 0);

    std::vector<std::string> names{"file10", "File2", "b/x", "a", "file1", "B/y", "A"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareNames(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"b/x", "B/y", "A", "a", "file1", "File2", "file10"}));
}

}  // namespace
