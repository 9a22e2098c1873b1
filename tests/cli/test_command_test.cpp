// zuv test: every entry is checked, every bad one reported, nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

namespace fs = std::filesystem;

struct TestCase {
    const char* label;
    FixturePackage package;
    std::string out;
    std::string err;
    int status;
};

FixtureEntry Damaged(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "0123456789");
    entry.stored = "\x78\x9c\xff\xff\xff\xff";  // a block of the reserved type
    return entry;
}

FixtureEntry CutShort(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "abc");
    entry.size = 10;
    return entry;
}

FixtureEntry FarAway(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "abc");
    entry.offset = 2147483648u;
    return entry;
}

FixtureEntry EmptyAtNowhere(std::string name) {
    // No data, so its offset is never used, as when it is extracted.
    FixtureEntry entry = EmptyFile(std::move(name));
    entry.offset = 4000000000u;
    return entry;
}

class TestCommand : public ::testing::TestWithParam<TestCase> {};

TEST_P(TestCommand, ReportsEveryBadEntryAndWritesNothing) {
    const TestCase& c = GetParam();
    TestDir dir;
    const fs::path package = c.package.WriteTo(dir / "pkg.zuv");
    fs::create_directory(dir / "cwd");

    ZuvRun run = RunZuv({"test", package.string()}, In(dir / "cwd"));

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(fs::is_empty(dir / "cwd"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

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
        TestCase{"no_entries", FixturePackage{}, "0 entries tested: 0 OK, 0 failed\n", "", 0}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(TestCommandSample, ShippedSamplePasses) {
    ZuvRun run = RunZuv({"t", ZUV_SAMPLE_PACKAGE});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "4 entries tested: 4 OK, 0 failed\n");
}

}  // namespace
}  // namespace zuv::testing
