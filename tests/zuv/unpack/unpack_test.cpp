// The unpack engine: the tree it writes, what it tells its observer, and what a failure leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <set>

#include "tests/support/unpack_fixture.h"
#include "tests/support/system_errors.h"
#include "tests/support/file_faults.h"

namespace zuv {
namespace {

using namespace unpack_fixture;

// Backslashes in a name act as separators just as slashes do, while the events keep the names as
// stored; the bytes add up to 8 + 3 + 11 = 22, as the empty file adds none.
TEST(Unpack, WritesTheTreeBelowThePackageFolder) {
    FixturePackage package;
    package.Add(StoredFile("maps/world/a.map", "map data"))
        .Add(StoredFile("top.txt", "top"))
        .Add(StoredFile("win\\style\\b.txt", "backslashes"))
        .Add(EmptyFile("empty/none.txt"));
    Unpacked run(package);
    ASSERT_EQ(run.failure, "(no failure)");
    // The package name data.zuv gives the package folder out/data.
    EXPECT_EQ(run.recorder.packageFolder, run.out / "data");
    EXPECT_EQ(Tree(run.out), (std::set<std::string>{"data/", "data/maps/", "data/maps/world/", "data/maps/world/a.map",
                                                     "data/top.txt", "data/win/", "data/win/style/",
                                                     "data/win/style/b.txt", "data/empty/", "data/empty/none.txt"}));
    EXPECT_EQ(ReadFileBytes(run.out / "data/maps/world/a.map"), "map data");
    EXPECT_EQ(ReadFileBytes(run.out / "data/win/style/b.txt"), "backslashes");
    EXPECT_EQ(run.recorder.events,
              (std::vector<std::string>{"0:maps/world/a.map", "1:top.txt", "2:win\\style\\b.txt", "3:empty/none.txt"}));
    EXPECT_EQ(run.recorder.bytes, 8u + 3u + 11u);
    EXPECT_EQ(run.recorder.filesWritten, 4);
}

TEST(Unpack, PackageFolderIsNamedAfterThePackage) {
    FixturePackage package;
    package.Add(StoredFile("f.txt", "x"));
    // The folder is the package name without its last extension: "a.b.zuv" gives "a.b", "data" has
    // none and is kept whole, and ".zuv" leaves an empty name, so the file lands in the
    // destination itself.
    for (auto [name, expected] : {std::pair{"a.b.zuv", "a.b/f.txt"}, {"data", "data/f.txt"}, {".zuv", "f.txt"}}) {
        Unpacked run(package, name);
        ASSERT_EQ(run.failure, "(no failure)") << name;
        EXPECT_TRUE(fs::is_regular_file(run.out / expected)) << name;
    }
}

// Three kinds of entry without data: Size 0, compressed size 0 with an offset never read, and Size
// 0 with stored bytes never inflated; each ends as an empty file, and size0 replaces a longer file
// already there.
TEST(Unpack, EntriesWithoutDataBecomeEmptyFilesAndEmptyExistingOnes) {
    FixturePackage package;
    package.Add(EmptyFile("size0"));
    auto noStoredBytes = StoredFile("compressed0", "content");
    noStoredBytes.compressedSize = 0;
    noStoredBytes.offset = 0xFFFFFFF0u;  // never read
    package.Add(noStoredBytes);
    auto sizeZero = EmptyFile("size0-with-data");
    sizeZero.stored = "garbage that is never inflated";
    package.Add(sizeZero);
    Unpacked run(package, "data.zuv", {}, [](Unpacked& r) {
        fs::create_directories(r.out / "data");
        WriteFileBytes(r.out / "data/size0", "an older, longer file");
    });
    ASSERT_EQ(run.failure, "(no failure)");
    for (const char* name : {"size0", "compressed0", "size0-with-data"}) {
        EXPECT_EQ(ReadFileBytes(run.out / "data" / name), "") << name;
    }
}

// The two entries of one name are written in order, so the second's text ends up in the file, with
// no tail left of the longer old one.
TEST(Unpack, ReplacesExistingFilesAndTheLaterDuplicateWins) {
    FixturePackage package;
    package.Add(StoredFile("same.txt", "first")).Add(StoredFile("same.txt", "second"));
    Unpacked run(package, "data.zuv", {}, [](Unpacked& r) {
        fs::create_directories(r.out / "data");
        WriteFileBytes(r.out / "data/same.txt", "an older, longer file");
    });
    ASSERT_EQ(run.failure, "(no failure)");
    EXPECT_EQ(ReadFileBytes(run.out / "data/same.txt"), "second");
    EXPECT_EQ(Tree(run.out / "data"), (std::set<std::string>{"same.txt"}));  // no temporary file left
}

// One case: a label that also names the test, a function that adds the failing entry as entry 1,
// and the expected failure text.
struct FailingEntry {
    const char* what;
    std::function<void(FixturePackage&)> make;  // the failing entry is "bad/x.txt" unless make says otherwise
    std::string message;                        // "%P" stands for the full package folder
};

class UnpackFailure : public ::testing::TestWithParam<FailingEntry> {};

// A good entry before and one after frame the failing entry at index 1: the run must stop there,
// keep before.txt, never write after.txt, and leave the old bad/x.txt as it was with no temporary
// beside it.
TEST_P(UnpackFailure, StopsThereAndLeavesTheOldFileUntouched) {
    const FailingEntry& c = GetParam();
    FixturePackage package;
    package.Add(StoredFile("before.txt", "written"));
    c.make(package);
    package.Add(StoredFile("after.txt", "never written"));
    // Taken before the run, as the name the last recorded event must show.
    std::string failingName = package.entries[1].name;
    Unpacked run(package, "data.zuv", {}, [&](Unpacked& r) {
        fs::create_directories(r.out / "data/bad");
        WriteFileBytes(r.out / "data/bad/x.txt", "precious");
    });
    std::string expected = testing::NativeSeparators(c.message);
    // Only the first "%P" is replaced, which is enough since each message holds at most one.
    if (auto at = expected.find("%P"); at != std::string::npos) expected.replace(at, 2, ShownPath(run.out / "data"));
    EXPECT_EQ(run.failure, expected);
    EXPECT_EQ(ReadFileBytes(run.out / "data/before.txt"), "written");
    EXPECT_FALSE(fs::exists(run.out / "data/after.txt"));
    EXPECT_EQ(ReadFileBytes(run.out / "data/bad/x.txt"), "precious");
    EXPECT_EQ(Tree(run.out / "data/bad"), (std::set<std::string>{"x.txt"}));  // no temporary file left
    EXPECT_EQ(run.recorder.events.back(), "1:" + failingName);  // announced before it failed
}

// Every case but those that add their own name uses this name, so its output would land on the
// prepared bad/x.txt.
testing::FixtureEntry Bad(std::string content = "the new content") { return StoredFile("bad/x.txt", content); }

INSTANTIATE_TEST_SUITE_P(
    Failures, UnpackFailure,
    ::testing::Values(
        FailingEntry{"damaged data", [](FixturePackage& p) {
                         // Flipping bits in two bytes near the start and the last bit of the last
                         // stored byte damages the data, which fails as plain "Error".
                         auto e = Bad();
                         e.stored[5] = static_cast<char>(e.stored[5] ^ 0x55);
                         e.stored[6] = static_cast<char>(e.stored[6] ^ 0x55);
                         e.stored.back() ^= 1;
                         p.Add(e);
                     }, "Error"},
        FailingEntry{"stream shorter than Size", [](FixturePackage& p) {
                         auto e = Bad();
                         // Size 1000 is far past the 15 bytes of "the new content", so reading
                         // runs out: a stream read error.
                         e.size = 1000;
                         p.Add(e);
                     }, "Stream read error"},
        FailingEntry{"data past the end", [](FixturePackage& p) {
                         auto e = Bad();
                         // Offset 100000 lies past the end of this small package file.
                         e.offset = 100000;
                         p.Add(e);
                     }, "Stream read error"},
        FailingEntry{"offset of 2^31", [](FixturePackage& p) {
                         auto e = Bad();
                         // 0x80000000 is 2^31, one past the largest signed 32-bit value, and
                         // yields a range check error rather than a read error.
                         e.offset = 0x80000000u;
                         p.Add(e);
                     }, "Range check error"},
        FailingEntry{"name ending in a slash", [](FixturePackage& p) { p.Add(StoredFile("bad/", "x")); },
                     "Cannot create file \"%P/bad/\". " + SystemErrorText(testing::os_error::IsAFolder)},
        FailingEntry{"empty name", [](FixturePackage& p) { p.Add(EmptyFile("")); },
                     "Cannot create file \"%P/\". " + SystemErrorText(testing::os_error::IsAFolder)},
        FailingEntry{"file where a folder must go", [](FixturePackage& p) { p.Add(StoredFile("bad/x.txt/y", "x")); },
                     "Cannot create file \"%P/bad/x.txt/y\". " + SystemErrorText(testing::os_error::NotAFolder)}),
    [](const auto& param_info) {
        // gtest takes only letters, digits and underscores in a parameter name, so every other
        // character becomes '_'.
        std::string name = param_info.param.what;
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// The data is damaged and a file named "blocked" sits where the folder must go; the run reports
// the damage, not the file that cannot be made.
TEST(Unpack, DamagedDataIsReportedBeforeAnOutputFileThatCannotBeMade) {
    FixturePackage package;
    auto damaged = StoredFile("blocked/x.txt", "content");
    damaged.stored[2] = '\xFF';
    damaged.stored[3] = '\xFF';
    package.Add(damaged);
    Unpacked run(package, "data.zuv", {}, [](Unpacked& r) {
        fs::create_directories(r.out / "data");
        WriteFileBytes(r.out / "data/blocked", "a file where a folder must go");
    });
    EXPECT_EQ(run.failure, "Error");
}

// Every output write fails with disk full; the old x.txt keeps "precious" and no temporary file is
// left beside it.
TEST(Unpack, WriteFailureLeavesNoHalfFileAndTheOldOneIntact) {
    FixturePackage package;
    package.Add(StoredFile("x.txt", std::string(300000, 'n')));
    testing::InjectedFaults faults(
        [](testing::FileCall call, const fs::path&) { return call == testing::FileCall::WriteOutput ? testing::os_error::DiskFull : 0; });
    Unpacked run(package, "data.zuv", {}, [](Unpacked& r) {
        fs::create_directories(r.out / "data");
        WriteFileBytes(r.out / "data/x.txt", "precious");
    });
    EXPECT_EQ(run.failure, "Stream write error");
    EXPECT_EQ(ReadFileBytes(run.out / "data/x.txt"), "precious");
    EXPECT_EQ(Tree(run.out / "data"), (std::set<std::string>{"x.txt"}));
}

// Parent steps, rooted paths, a drive letter, backslash forms, and a name whose embedded NUL
// precedes "../../x", 11 bytes, so built with an explicit length; each is reported as "unsafe",
// and first and last are still written.
TEST(Unpack, UnsafeNamesAreSkippedAndNothingLeavesThePackageFolder) {
    const std::vector<std::string> unsafe = {"../x", "/x", "C:/x", "a/../../x", "..\\x", "\\x",
                                             std::string("ok\0/../../x", 11)};
    FixturePackage package;
    package.Add(StoredFile("first.txt", "1"));
    for (const std::string& name : unsafe) package.Add(StoredFile(name, "escaped"));
    package.Add(StoredFile("last.txt", "2"));
    Unpacked run(package);
    ASSERT_EQ(run.failure, "(no failure)");
    EXPECT_EQ(Tree(run.dir.path()), (std::set<std::string>{"in/", "in/data.zuv", "out/", "out/data/",
                                                           "out/data/first.txt", "out/data/last.txt"}));
    std::vector<std::string> events = {"0:first.txt"};
    for (std::size_t i = 1; i <= unsafe.size(); ++i) events.push_back(std::to_string(i) + ":unsafe");
    events.push_back(std::to_string(unsafe.size() + 1) + ":last.txt");
    EXPECT_EQ(run.recorder.events, events);
}

// With no entries and no package file, opening fails with the full path and not found, and no
// package folder "gone" is made.
TEST(Unpack, MissingPackageIsCannotOpenFileWithItsFullPath) {
    TestDir dir;
    std::vector<PackageEntry> none;
    EXPECT_EQ(FailureOf([&] { Unpack(dir / "gone.zuv", none, 0, dir.path()); }),
              "Cannot open file \"" + ShownPath(dir / "gone.zuv") + "\". " + SystemErrorText(testing::os_error::NotFound));
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

// Only read permission is left on the package, which is all that unpacking it needs.
TEST(Unpack, ReadOnlyPackageUnpacks) {
    FixturePackage package;
    package.Add(StoredFile("f.txt", "read-only is fine"));
    Unpacked run(package, "data.zuv", {}, [](Unpacked& r) {
        fs::permissions(r.package, fs::perms::owner_read | fs::perms::group_read);
    });
    ASSERT_EQ(run.failure, "(no failure)");
    EXPECT_EQ(ReadFileBytes(run.out / "data/f.txt"), "read-only is fine");
}

// count rows are handled: 5 is more than the table's 2 and writes 2, 1 writes only the first, 0
// writes none.
TEST(Unpack, HandlesOnlyTheRowsTheTableHolds) {
    FixturePackage package;
    package.Add(StoredFile("a.txt", "a")).Add(StoredFile("b.txt", "b"));
    TestDir dir;
    package.WriteTo(dir / "p.zuv");
    auto directory = ReadPackageDirectory(dir / "p.zuv");
    for (auto [count, written] : {std::pair{5, 2}, {1, 1}, {0, 0}}) {
        Recorder recorder;
        // Each count unpacks into its own folder, named by the count.
        Unpack(dir / "p.zuv", directory->Entries, count, dir / std::to_string(count), &recorder);
        EXPECT_EQ(recorder.filesWritten, written) << count;
    }
    EXPECT_TRUE(fs::is_directory(dir / "0/p"));  // the package folder is made all the same
}

// selects keeps only the .txt names, so skip.dat is neither written nor reported; keepExisting
// leaves keep.txt's old text and reports it as "kept"; UnpackTotalBytes counts 6, the 3 bytes of
// each selected .txt entry, the kept one included.
TEST(Unpack, SelectionAndKeepingExistingFiles) {
    FixturePackage package;
    package.Add(StoredFile("keep.txt", "new")).Add(StoredFile("take.txt", "new")).Add(StoredFile("skip.dat", "new"));
    UnpackOptions options;
    options.keepExisting = true;
    options.selects = [](const PackageEntry& e) { return e.Name.ends_with(".txt"); };
    Unpacked run(package, "data.zuv", options, [](Unpacked& r) {
        fs::create_directories(r.out / "data");
        WriteFileBytes(r.out / "data/keep.txt", "old");
    });
    ASSERT_EQ(run.failure, "(no failure)");
    EXPECT_EQ(ReadFileBytes(run.out / "data/keep.txt"), "old");
    EXPECT_EQ(ReadFileBytes(run.out / "data/take.txt"), "new");
    EXPECT_FALSE(fs::exists(run.out / "data/skip.dat"));
    EXPECT_EQ(run.recorder.events, (std::vector<std::string>{"0:kept", "1:take.txt"}));
    auto directory = ReadPackageDirectory(run.package);
    EXPECT_EQ(UnpackTotalBytes(directory->Entries, directory->EntryCount, options), 6u);
}

}  // namespace
}  // namespace zuv
