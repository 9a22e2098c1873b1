// The engine's set of path texts against std::set, over enough texts to grow its table many times and
// to fill several of its blocks, with texts that share prefixes, differ in one character, or are empty.
#include "zuv/unpack/path_text_set_internal.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace zuv {
namespace {

NativeText Text(const std::string& ascii) { return NativeText(ascii.begin(), ascii.end()); }

// Room made up front, none, or for part of the texts once some are in (the table is then rehashed).
struct Reserved {
    std::size_t atFirst;
    int afterInserts;
    std::size_t then;
};

TEST(PathTextSet, HoldsExactlyTheTextsInserted) {
    for (const Reserved reserved : {Reserved{0, -1, 0}, Reserved{200000, -1, 0}, Reserved{10, 5000, 120000}}) {
        SCOPED_TRACE(reserved.atFirst);
        PathTextSet set;
        set.reserve(reserved.atFirst);
        std::set<NativeText> expected;
        for (int i = 0; i < 200000; ++i) {
            if (i == reserved.afterInserts) set.reserve(reserved.then);
            // Enough that the texts fill every size of block, up to the largest; some come twice.
            const NativeText text = Text("folder" + std::to_string(i % 700) + "/file-" + std::to_string(i / 2) + ".dat");
            ASSERT_EQ(set.insert(text), expected.insert(text).second) << i;
        }
        EXPECT_TRUE(set.insert(NativeText()));
        EXPECT_FALSE(set.insert(NativeText()));
        for (const NativeText& text : expected) ASSERT_TRUE(set.contains(text));
        // Near misses of "folder1/file-350.dat", which is there.
        ASSERT_TRUE(set.contains(Text("folder1/file-350.dat")));
        for (const std::string absent : {"folder1", "folder1/file-350.da", "folder1/file-350.datx", "Folder1/file-350.dat"}) {
            EXPECT_FALSE(set.contains(Text(absent))) << absent;
        }
    }
}

}  // namespace
}  // namespace zuv
