// Where stored files go: the package folder name and the split of stored names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuv/unpack/output_paths.h"

namespace zuv {
namespace {

namespace fs = std::filesystem;

TEST(PackageFolderName, CutsAtTheLastDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"/in/data.zuv", "data"}, {"a.b.zuv", "a.b"}, {"/in/data", "data"},
        {"/in/.zuv", ""},        {"x.", "x"},         {"/in/pack.zuv.bak", "pack.zuv"},
    };
    for (auto [package, folder] : cases) EXPECT_EQ(PackageFolderName(package), fs::path(folder)) << package;
    EXPECT_EQ(PackageFolder("/out", "/in/data.zuv"), fs::path("/out/data"));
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
    for (const Case& c : cases) {
        EntryPaths paths = EntryOutputPaths("/p", c.name);
        EXPECT_EQ(paths.folder, fs::path(c.folder)) << c.name;
        EXPECT_EQ(paths.file, fs::path(c.file)) << c.name;
    }
}

TEST(EntryOutputPaths, NameBytesBecomeTheirWindows1252Characters) {
    EXPECT_EQ(EntryOutputPaths("/p", "caf\xE9/\x80.txt").file, fs::path(u8"/p/caf\u00E9/\u20AC.txt"));
}

TEST(WindowsCannotHold, DeviceNamesTrailingDotsAndSpacesAndReservedCharacters) {
    for (const char8_t* name : {u8"CON", u8"con", u8"aux.txt", u8"COM1.log", u8"lpt9", u8"nul.tar.gz", u8"NUL .x",
                                u8"prn ", u8"Com\u00B9", u8"LPT\u00B3.txt", u8"CONIN$", u8"conout$.x", u8"a.",
                                u8"a ", u8"...", u8"a<b", u8"a>b", u8"a:b", u8"file.txt:stream", u8"a\"b", u8"a|b",
                                u8"a?", u8"*", u8"tab\there", u8"\x1F"}) {
        EXPECT_TRUE(WindowsCannotHold(fs::path(name).native())) << reinterpret_cast<const char*>(name);
    }
    for (const char8_t* name : {u8"CONSOLE", u8"COM10", u8"com", u8"LPT", u8"xnul", u8"aux_", u8"con_x.txt", u8"COM\u00B4",
                                u8".x", u8".", u8"a.b", u8" a", u8"caf\u00E9", u8"\u65E5\u672C", u8"a'b", u8"a#b"}) {
        EXPECT_FALSE(WindowsCannotHold(fs::path(name).native())) << reinterpret_cast<const char*>(name);
    }
}

#ifdef _WIN32
TEST(WindowsCannotHold, AnyComponentOfAStoredNameCounts) {
    EXPECT_TRUE(EntryOutputPaths("/p", "sub/nul").windowsCannotHold);
    EXPECT_TRUE(EntryOutputPaths("/p", "CON/readme.txt").windowsCannotHold);
    EXPECT_TRUE(EntryOutputPaths("/p", "a\\b./c").windowsCannotHold);
    EXPECT_FALSE(EntryOutputPaths("/p", "./a/b.txt").windowsCannotHold);
    EXPECT_FALSE(EntryOutputPaths("/p", "console/nulls.txt").windowsCannotHold);
}

TEST(PackageFolder, FormsWindowsPathsWithADriveLetter) {
    EXPECT_EQ(PackageFolder(L"E:\\out", "data.zuv").native(), L"E:\\out\\data");
    EXPECT_EQ(PackageFolder(L"E:\\", "data.zuv").native(), L"E:\\data");
    EXPECT_EQ(EntryOutputPaths(L"E:\\data", "maps/a.map").file.native(), L"E:\\data\\maps\\a.map");
}

TEST(PackageFolder, ANameWindowsCannotHoldFailsClearly) {
    for (const char* package : {"con.zuv", "AUX.zuv", "lpt1.zuv", "a..zuv", "x .zuv"}) {
        try {
            PackageFolder(L"C:\\out", package);
            ADD_FAILURE() << package;
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), ErrorKind::UnholdablePackageFolder);
            const std::string folder = std::string(package, std::string(package).rfind('.'));
            EXPECT_EQ(std::string(error.what()), "The package \"" + std::string(package) +
                                                     "\" cannot be unpacked: Windows cannot hold a folder named \"" +
                                                     folder + "\"");
        }
    }
}
#endif

}  // namespace
}  // namespace zuv
