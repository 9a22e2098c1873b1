// The mounted tree looked up by path: folders are found among names that sort around their "/".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "zuv/unpack/package_tree.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"

namespace zuv {
namespace {

using testing::PackageOf;
using testing::StoredFile;
using testing::TestDir;

// Names whose bytes sort just before and after "/" ('!' and '.' before it, '0' after it), below a
// folder whose own name continues in a file's name, and one beyond ASCII (stored as ANSI, shown as UTF-8).
TEST(PackageTree, FindsFoldersAndListsChildrenAmongNamesThatSortAroundTheSeparator) {
    TestDir dir;
    std::vector<testing::FixtureEntry> entries;
    for (const char* name : {"a/b/c", "a/b.txt", "a/b!x", "a/b0", "a/b/d/e", "a/b/d0", "a/\xE9", "z", "a/bb/f"}) {
        entries.push_back(StoredFile(name, name));
    }
    const auto path = PackageOf(entries).WriteTo(dir / "p.zuv");
    const PackageTable table = *ReadPackageTable(path);
    const PackageTree tree(MakeOutputTree(path, table.Entries));

    const auto children = [&](std::string_view folder) {
        std::vector<std::pair<std::string, bool>> found;  // name, is a folder
        tree.ForEachChild(folder, tree.FirstChild(folder), [&](std::string_view name, PackageTree::Node node, auto) {
            found.emplace_back(std::string(name), node.file == nullptr);
            return true;
        });
        return found;
    };
    using Children = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(children(""), (Children{{"a", true}, {"z", false}}));
    EXPECT_EQ(children("a"), (Children{{"b!x", false}, {"b.txt", false}, {"b", true}, {"b0", false}, {"bb", true},
                                       {"\xC3\xA9", false}}));
    EXPECT_EQ(children("a/b"), (Children{{"c", false}, {"d", true}, {"d0", false}}));
    EXPECT_EQ(children("a/b/d"), (Children{{"e", false}}));

    // A listing resumed from the place that a child gave goes on with the child after it; a place
    // past the folder lists nothing.
    std::vector<std::string> pieces;
    PackageTree::Position place = tree.FirstChild("a");
    for (bool more = true; more;) {
        more = false;
        std::size_t taken = 0;
        tree.ForEachChild("a", place, [&](std::string_view name, PackageTree::Node, PackageTree::Position next) {
            if (taken == 2) {
                more = true;
                return false;
            }
            pieces.emplace_back(name);
            ++taken;
            place = next;
            return true;
        });
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"b!x", "b.txt", "b", "b0", "bb", "\xC3\xA9"}));
    std::size_t past = 0;
    tree.ForEachChild("a/b", tree.FirstChild("z"), [&](auto, auto, auto) { return ++past != 0; });
    tree.ForEachChild("a", tree.tree().files().size() + 5, [&](auto, auto, auto) { return ++past != 0; });
    EXPECT_EQ(past, 0u);

    const auto kind = [&](std::string_view at) -> std::string {
        const auto node = tree.Lookup(at);
        if (!node) return "absent";
        return node->file == nullptr ? "folder" : "file " + std::string(tree.tree().path(*node->file));
    };
    EXPECT_EQ(kind(""), "folder");
    EXPECT_EQ(kind("a"), "folder");
    EXPECT_EQ(kind("a/b"), "folder");
    EXPECT_EQ(kind("a/b/d"), "folder");
    EXPECT_EQ(kind("a/b0"), "file a/b0");
    EXPECT_EQ(kind("a/b/d0"), "file a/b/d0");
    for (const char* absent : {"a/c", "a/b/d/e/f", "b", "a/b/", "a/", "zz", "a/b!"}) EXPECT_EQ(kind(absent), "absent") << absent;

    // Every folder and file has its own number, which leads back to its path; other numbers lead
    // nowhere.
    std::vector<PackageTree::Inode> numbers;
    for (const char* at : {"", "a", "a/b", "a/b/d", "a/bb", "a/b0", "a/b/d0", "a/b/c", "z", "a/\xE9"}) {
        const std::string shown = at == std::string("a/\xE9") ? "a/\xC3\xA9" : at;
        const auto node = tree.Lookup(shown);
        ASSERT_TRUE(node) << shown;
        const PackageTree::Inode number = tree.InodeOf(shown, *node);
        const auto back = tree.At(number);
        ASSERT_TRUE(back) << shown;
        EXPECT_EQ(back->path, shown);
        EXPECT_EQ(back->node.file, node->file) << shown;
        numbers.push_back(number);
    }
    EXPECT_EQ(numbers.front(), PackageTree::RootInode);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_FALSE(tree.At(0));
    EXPECT_FALSE(tree.At(2 + 4 + tree.tree().files().size()));  // four folders below the top, then the files
}

}  // namespace
}  // namespace zuv
