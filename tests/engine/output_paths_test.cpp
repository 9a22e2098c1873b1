// Where stored files go: the package folder name, the split of stored names, and unsafe names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuv/output_paths.h"

namespace zuv {
namespace {

namespace fs = std::filesystem;

TEST(PackageFolderName, CutsAtTheLastDot) {
    // Only the last extension goes: a.b.zuv keeps a.b, pack.zuv.bak keeps pack.zuv, .zuv leaves an
    // empty name, and a name without a dot stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/in/data.zuv", "data"}, {"a.b.zuv", "a.b"}, {"/in/data", "data"},
        {"/in/.zuv", ""},        {"x.", "x"},         {"/in/pack.zuv.bak", "pack.zuv"},
    };
    for (auto [package, folder] : cases) EXPECT_EQ(PackageFolderName(package), fs::path(folder)) << package;
    // PackageFolder joins the output folder with that name.
    EXPECT_EQ(PackageFolder("/out", "/in/data.zuv"), fs::path("/out/data"));
}

TEST(IsUnsafeName, RefusesNamesThatLeaveThePackageFolder) {
    // Both separators count, a drive prefix is refused in any component, components of dots
    // followed by spaces are refused, and so is an embedded NUL.
    for (const std::string& name : std::vector<std::string>{"../x", "..", "/x", "\\x", "C:/x", "c:x", "a/../../x", "..\\x", "a\\..\\..\\x",
                             "a/..", "a/... /x", "a/.. /x", "a/C:/x", "a\\d:", std::string("a\0b", 3)}) {
        EXPECT_TRUE(IsUnsafeName(name)) << name;
    }
    // Dots that are not a whole component pass, as do . components, a digit before a colon, and
    // the empty and slash-ended names, which the extract tests expect to fail at a later step.
    for (const std::string& name : std::vector<std::string>{"x", "a/b/c.txt", "a\\b", "..x", "x..", "./a/ . /b", "...x", "a/..b/c", "./a", "", "dir/", "1:x"}) {
        EXPECT_FALSE(IsUnsafeName(name)) << name;
    }
}

TEST(EntryOutputPaths, EverySlashAndBackslashSeparatesFolders) {
    struct Case {
        const char* name;
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"maps/world/a.map", "/p/maps/world", "/p/maps/world/a.map"},
        {"maps\\world\\a.map", "/p/maps/world", "/p/maps/world/a.map"},
        {"mixed/dir\\f", "/p/mixed/dir", "/p/mixed/dir/f"},
        {"plain.txt", "/p", "/p/plain.txt"},
        {"a//b", "/p/a", "/p/a/b"},
        {"dir/", "/p/dir", "/p/dir/"},  // names a folder: creating it as a file must fail
        {"", "/p", "/p/"},
    };
    // A doubled slash makes no empty folder, and a name ending in a separator gives a file path
    // that ends in one.
    for (const Case& c : cases) {
        EntryPaths paths = EntryOutputPaths("/p", c.name);
        EXPECT_EQ(paths.folder, fs::path(c.folder)) << c.name;
        EXPECT_EQ(paths.file, fs::path(c.file)) << c.name;
    }
}

TEST(EntryOutputPaths, NameBytesBecomeTheirWindows1252Characters) {
    // Each byte above 0x7F is read as one Windows-1252 character and written as UTF-8, so \xE9
    // grows to two bytes and \x80 to three.
    EXPECT_EQ(EntryOutputPaths("/p", "caf\xE9/\x80.txt").file, fs::path("/p/caf\xC3\xA9/\xE2\x82\xAC.txt"));
}

}  // namespace
}  // namespace zuv
