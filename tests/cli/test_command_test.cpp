// zuv test: every entry is checked, every bad one reported, nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

using zuv::testing::ShownPath;

namespace fs = std::filesystem;

// label names the instantiated test; out, err and status are what the run must print and return,
// compared exactly.
struct TestCase {
    const char* label;
    FixturePackage package;
    std::string out;
    std::string err;
    int status;
};

// Keeps what StoredFile set up for ten bytes of content but swaps in these stored bytes; the cases
// expect test to report the entry as Error.
FixtureEntry Damaged(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "0123456789");
    entry.stored = "\x78\x9c\xff\xff\xff\xff";  // a block of the reserved type
    return entry;
}

FixtureEntry CutShort(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "abc");
    // Claims 10 bytes while only 3 are stored; the cases expect a Stream read error.
    entry.size = 10;
    return entry;
}

FixtureEntry FarAway(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "abc");
    // The cases expect this offset to give a Range check error.
    entry.offset = 2147483648u;
    return entry;
}

FixtureEntry EmptyAtNowhere(std::string name) {
    // No data, so its offset is never used, as when it is extracted.
    FixtureEntry entry = EmptyFile(std::move(name));
    entry.offset = 4000000000u;
    return entry;
}

FixtureEntry Longer(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "content that goes on");
    // Size 7 against 20 stored bytes: extract unpacks the first 7, and test passes the entry with
    // a warning.
    entry.size = 7;
    return entry;
}

FixtureEntry TrailerCut(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "content");
    // Leaves the last 4 stored bytes outside compressedSize; test passes the entry with the
    // checksum warning in the cases.
    entry.compressedSize = static_cast<std::uint32_t>(entry.stored.size() - 4);
    return entry;
}

class TestCommand : public ::testing::TestWithParam<TestCase> {};

TEST_P(TestCommand, ReportsEveryBadEntryAndWritesNothing) {
    const TestCase& c = GetParam();
    TestDir dir;
    // Written beside an empty cwd, so after the run dir must still hold exactly pkg.zuv and cwd,
    // and nothing may be made anywhere under it.
    const fs::path package = c.package.WriteTo(dir / "pkg.zuv");
    fs::create_directory(dir / "cwd");

    ZuvRun run = RunZuv({"test", ShownPath(package)}, In(dir / "cwd"));

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(fs::is_empty(dir / "cwd"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The err lines follow entry order, and failures do not stop the run: after far.txt's range error
// the later entries are still checked, and the empty entry counts as OK. A skipped name counts
// apart from OK and failed yet still makes the exit 1, while warnings alone leave it 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestCommand,
    ::testing::Values(
        TestCase{"one_good_two_bad",
                 FixturePackage{}
                     .Add(Damaged("bad.txt"))
                     .Add(StoredFile("good.txt", "fine"))
                     .Add(CutShort("docs/short.txt")),
                 "3 entries tested: 1 OK, 2 failed\n", "bad.txt: Error\ndocs/short.txt: Stream read error\n", 1},
        TestCase{"range_check_goes_on",
                 FixturePackage{}.Add(FarAway("far.txt")).Add(Damaged("caf\xE9.txt")).Add(EmptyAtNowhere("e")),
                 "3 entries tested: 1 OK, 2 failed\n", "far.txt: Range check error\ncaf\xC3\xA9.txt: Error\n", 1},
        TestCase{"all_good",
                 FixturePackage{}.Add(StoredFile("a", "alpha")).Add(EmptyAtNowhere("empty")),
                 "2 entries tested: 2 OK, 0 failed\n", "", 0},
        // extract would skip it, so the package does not pass.
        TestCase{"unsafe_name",
                 FixturePackage{}.Add(StoredFile("../up.txt", "x")).Add(StoredFile("a", "alpha")),
                 "2 entries tested: 1 OK, 0 failed, 1 skipped\n",
                 "zuv: skipped \"../up.txt\": the name leads outside the package folder\n", 1},
        TestCase{"no_entries", FixturePackage{}, "0 entries tested: 0 OK, 0 failed\n", "", 0},
        // Extraction writes exactly Size bytes and succeeds; the check tells what it did not look at.
        TestCase{"damage_that_extract_tolerates",
                 FixturePackage{}.Add(Longer("longer.txt")).Add(TrailerCut("cut.txt")).Add(StoredFile("a", "alpha")),
                 "3 entries tested: 3 OK, 0 failed, 2 with warnings\n",
                 "zuv: warning: \"longer.txt\": the stored data goes on past its size, which alone is unpacked\n"
                 "zuv: warning: \"cut.txt\": the stored data ends before its checksum\n",
                 0}),
    [](const auto& test) { return std::string(test.param.label); });

std::string Components(int count) {
    // Joins count components with slashes: 3 gives a/a/a, which is 2*count-1 bytes, so 2,100 gives
    // 4,199 bytes and 16,400 gives 32,799 characters.
    std::string name = "a";
    for (int i = 1; i < count; ++i) name += "/a";
    return name;
}

struct ExtractFailure {
    const char* label;
    FixturePackage package;
};

// Every package that `extract` into an empty folder fails on, `test` fails on too, at the same entry
// with the same message, and writes nothing.
TEST(TestCommandMatchesExtract, FailsWhereExtractFailsWithTheSameMessage) {
    FixturePackage headerAsDirectory = PackageOf({EmptyFile("e")});
    headerAsDirectory.directoryOffset = 6;  // its record's NameLength is the high half of EntryCount: 0
    // The last case begins with a good entry, so the failure has to be found after one that
    // passes.
    const ExtractFailure cases[] = {
        {"empty name", PackageOf({StoredFile("", "x")})},
        {"dot", PackageOf({StoredFile(".", "x")})},
        {"trailing slash", PackageOf({StoredFile("a/", "x")})},
        {"trailing backslash", PackageOf({StoredFile("a\\", "x")})},
        {"dot at the end", PackageOf({StoredFile("sub/.", "x")})},
        {"component of 256 bytes", PackageOf({StoredFile(std::string(256, 'n'), "x")})},
        // Longer than the system takes: PATH_MAX on POSIX, 32,767 characters on Windows.
#ifdef _WIN32
        {"path of 16,400 components", PackageOf({StoredFile(Components(16400), "x")})},
#else
        {"path of 2,100 components", PackageOf({StoredFile(Components(2100), "x")})},
#endif
        {"NameLength 0", PackageOf({WithNameLength(0)})},
        {"NameLength 1", PackageOf({WithNameLength(1)})},
        {"directory offset inside the header", headerAsDirectory},
        {"a, then a/b", PackageOf({StoredFile("a", "1"), StoredFile("a/b", "2")})},
        {"a/b, then a", PackageOf({StoredFile("a/b", "1"), StoredFile("a", "2")})},
        {"x/, then x/y", PackageOf({StoredFile("ok", "0"), StoredFile("x/", "1"), StoredFile("x/y", "2")})},
    };
    // test runs first and is checked while cwd is still empty, since extract may make folders
    // before it fails.
    for (const ExtractFailure& c : cases) {
        TestDir dir;
        const fs::path package = c.package.WriteTo(dir / "pkg.zuv");
        fs::create_directory(dir / "cwd");
        const ZuvRun tested = RunZuv({"test", ShownPath(package)}, In(dir / "cwd"));
        EXPECT_TRUE(fs::is_empty(dir / "cwd")) << c.label;
        const ZuvRun extracted = RunZuv({"extract", ShownPath(package)}, In(dir / "cwd"));

        EXPECT_EQ(extracted.status, 1) << c.label;
        ASSERT_TRUE(extracted.err.starts_with("zuv: ") && extracted.err.ends_with("\n")) << c.label << extracted.err;
        // Strips the 5-byte prefix and the newline: an err of 14 bytes, made of the prefix, an
        // 8-byte message and the newline, gives substr(5, 8), the message alone.
        const std::string message = extracted.err.substr(5, extracted.err.size() - 6);
        EXPECT_EQ(tested.status, 1) << c.label;
        // Only test's first line is compared, and only its end, so whatever test puts before the
        // message may differ from extract's output.
        const std::string firstLine = tested.err.substr(0, tested.err.find('\n'));
        EXPECT_TRUE(firstLine.ends_with(": " + message)) << c.label << "\n  test: " << firstLine << "\n  extract: " << message;
    }
}

TEST(TestCommandSample, ShippedSamplePasses) {
    // t is the short form of test; the sample's path comes from the build, and the run uses the
    // test's own directory.
    ZuvRun run = RunZuv({"t", ZUV_SAMPLE_PACKAGE});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "4 entries tested: 4 OK, 0 failed\n");
}

}  // namespace
}  // namespace zuv::testing
