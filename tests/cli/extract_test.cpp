// zuv extract: the tree it writes, patterns, -k, -v, unsafe names and the progress bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

using zuv::testing::ShownPath;

namespace fs = std::filesystem;

// Five entries chosen to hit distinct cases: a name with a stored backslash, a name holding the
// single byte E9, and an entry with no content. Their contents total 22 bytes (5+5+7+5+0), which
// the progress test expects.
FixturePackage Mixed() {
    FixturePackage package;
    package.Add(StoredFile("a.txt", "alpha"))
        .Add(StoredFile("docs/b.txt", "bravo"))
        .Add(StoredFile("docs\\c.md", "charlie"))
        .Add(StoredFile("caf\xE9.txt", "delta"))
        .Add(EmptyFile("docs/empty.txt"));
    return package;
}

// Covers the layout as a whole: each entry lands below <destination>/<package name without .zuv>,
// and a missing destination is created first.
TEST(Extract, WritesTheTreeBelowAFolderNamedAfterThePackage) {
    TestDir dir;
    // The package file name decides the folder: "data.zuv" unpacks into "data".
    const fs::path package = Mixed().WriteTo(dir / "data.zuv");

    // The destination does not exist yet: it is made with the package folder.
    ZuvRun run = RunZuv({"extract", "-v", "-o", "new/out", ShownPath(package)}, In(dir.path()));

    // ASSERT rather than EXPECT, so a failed run stops here instead of piling up file-read
    // failures below.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no progress bar when stderr is not a terminal";
    // With -v, each written file is printed as its path built from the -o value as given, so the
    // paths stay relative to the working folder set by In. The stored "docs\c.md" is shown under
    // docs, and the one-byte E9 name is printed as the UTF-8 bytes C3 A9.
    EXPECT_EQ(run.out, NativeSeparators(
              "new/out/data/a.txt\n"
              "new/out/data/docs/b.txt\n"
              "new/out/data/docs/c.md\n"
              "new/out/data/caf\xC3\xA9.txt\n"
              "new/out/data/docs/empty.txt\n"));
    const fs::path root = dir / "new" / "out" / "data";
    // FilesBelow reports paths with "/", so this set is the exact tree: no stray file and no
    // folder named with a backslash.
    EXPECT_EQ(FilesBelow(root),
              (std::set<std::string>{"a.txt", "docs/b.txt", "docs/c.md", "caf\xC3\xA9.txt", "docs/empty.txt"}));
    EXPECT_EQ(ReadFileBytes(root / "docs" / "c.md"), "charlie");
    // The u8 literal builds the path from the same two UTF-8 bytes printed above, so the file on
    // disk carries the converted name, not the raw stored byte.
    EXPECT_EQ(ReadFileBytes(root / fs::path(u8"caf\u00E9.txt")), "delta");
    // An entry with no content still produces a file, of zero bytes.
    EXPECT_EQ(ReadFileBytes(root / "docs" / "empty.txt"), "");
}

TEST(Extract, DefaultsToTheCurrentFolderAndSaysNothingWithoutVerbose) {
    TestDir dir;
    const fs::path package = Mixed().WriteTo(dir / "data.zuv");
    // "x" is accepted in place of "extract". Without -o, the package folder is made in the working
    // folder.
    ZuvRun run = RunZuv({"x", ShownPath(package)}, In(dir.path()));
    ASSERT_EQ(run.status, 0) << run.err;
    // Stdout stays empty because listing written files needs -v.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileBytes(dir / "data" / "a.txt"), "alpha");
}

// One row per pattern set: the patterns appended after the package, the tree expected below
// out/data, and the status and stderr expected.
struct PatternCase {
    const char* label;
    std::vector<std::string> patterns;
    std::set<std::string> written;
    int status;
    std::string err;
};

class Patterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, SelectStoredNames) {
    const PatternCase& c = GetParam();
    TestDir dir;
    const fs::path package = Mixed().WriteTo(dir / "data.zuv");
    // Every path is absolute because this run is not started In a folder.
    std::vector<std::string> args = {"extract", "-o", ShownPath(dir / "out"), ShownPath(package)};
    args.insert(args.end(), c.patterns.begin(), c.patterns.end());

    ZuvRun run = RunZuv(args);

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    // An unmatched pattern does not stop the others: "a.txt" is still written even though the run
    // ends with status 1.
    EXPECT_EQ(FilesBelow(dir / "out" / "data"), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Extract, Patterns,
    ::testing::Values(
        // "*" crosses "/", so one pattern reaches every folder.
        PatternCase{"star_crosses_folders", {"*.txt"}, {"a.txt", "docs/b.txt", "caf\xC3\xA9.txt", "docs/empty.txt"}, 0, ""},
        // Names are matched as stored, "\" included, not as the output path.
        PatternCase{"stored_separator", {"docs\\\\*"}, {"docs/c.md"}, 0, ""},
        PatternCase{"several_patterns", {"a.txt", "docs/b*"}, {"a.txt", "docs/b.txt"}, 0, ""},
        // "?" is one character of the decoded name, which is two bytes in UTF-8.
        PatternCase{"decoded_name", {"caf?.txt"}, {"caf\xC3\xA9.txt"}, 0, ""},
        PatternCase{"bracket_class", {"[ab].txt"}, {"a.txt"}, 0, ""},
        PatternCase{"unmatched_pattern_is_reported",
                    {"a.txt", "nothing*"},
                    {"a.txt"},
                    1,
                    "zuv: no stored file matches \"nothing*\"\n"}),
    [](const auto& test) { return std::string(test.param.label); });

// Each mode gets a fresh folder with an "a.txt" and an empty-in-package file already present, so
// the two runs cannot affect each other.
TEST(Extract, KeepExistingLeavesFilesThatAlreadyExist) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "-k" : "without -k");
        TestDir dir;
        const fs::path package = Mixed().WriteTo(dir / "data.zuv");
        fs::create_directories(dir / "out" / "data" / "docs");
        // The old text is longer than "alpha". Reading back exactly "alpha" without -k therefore
        // shows that the file was truncated, not overwritten in place.
        WriteFileBytes(dir / "out" / "data" / "a.txt", "old alpha, longer than the new one");
        WriteFileBytes(dir / "out" / "data" / "docs" / "empty.txt", "old");

        std::vector<std::string> args = {"extract", "-v", "-o", "out", ShownPath(package)};
        // The long option goes right after the command name, ahead of -v.
        if (keep) args.insert(args.begin() + 1, "--keep-existing");
        ZuvRun run = RunZuv(args, In(dir.path()));

        // Leaving a file alone is what -k asks for, so it is no failure.
        EXPECT_EQ(run.status, 0) << run.err;
        // Kept files produce no warning on stderr.
        EXPECT_EQ(run.err, "");
        const fs::path root = dir / "out" / "data";
        EXPECT_EQ(ReadFileBytes(root / "a.txt"), keep ? "old alpha, longer than the new one" : "alpha");
        EXPECT_EQ(ReadFileBytes(root / "docs" / "empty.txt"), keep ? "old" : "");
        // "docs/b.txt" did not exist beforehand, so it is written in both modes.
        EXPECT_EQ(ReadFileBytes(root / "docs" / "b.txt"), "bravo");
        // The -v line for "a.txt" appears only when the file was actually written, which happens
        // only without -k.
        EXPECT_EQ(run.out.find(NativeSeparators("out/data/a.txt")) != std::string::npos, !keep) << run.out;
    }
}

// Each unsafe shape gets its own warning in package order, while the safe entries before and after
// are still written. The run as a whole ends with status 1.
TEST(Extract, UnsafeNamesAreWarnedSkippedAndFailTheRun) {
    TestDir dir;
    // The std::string constructor with length 9 keeps the embedded NUL; the plain literal would
    // end the name at "nul". The message shows that byte as \x00.
    FixturePackage package;
    package.Add(StoredFile("../evil.txt", "x"))
        .Add(StoredFile("ok.txt", "fine"))
        .Add(StoredFile("/abs.txt", "x"))
        .Add(StoredFile("C:/drive.txt", "x"))
        .Add(StoredFile("a/../../up.txt", "x"))
        .Add(StoredFile("..\\back.txt", "x"))
        .Add(StoredFile(std::string("nul\0/../x", 9), "x"))
        .Add(StoredFile("after.txt", "also fine"));
    const fs::path file = package.WriteTo(dir / "pkg.zuv");
    fs::create_directory(dir / "dest");

    ZuvRun run = RunZuv({"extract", "-o", ShownPath(dir / "dest"), ShownPath(file)});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "zuv: skipped \"../evil.txt\": the name leads outside the package folder\n"
              "zuv: skipped \"/abs.txt\": the name leads outside the package folder\n"
              "zuv: skipped \"C:/drive.txt\": the name leads outside the package folder\n"
              "zuv: skipped \"a/../../up.txt\": the name leads outside the package folder\n"
              "zuv: skipped \"..\\back.txt\": the name leads outside the package folder\n"
              "zuv: skipped \"nul\\x00/../x\": the name leads outside the package folder\n");
    // The safe entries on both sides are written; nothing lands anywhere else.
    EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"pkg.zuv", "dest/pkg/ok.txt", "dest/pkg/after.txt"}));
    EXPECT_EQ(ReadFileBytes(dir / "dest" / "pkg" / "after.txt"), "also fine");
}

// Warnings for skipped names come out first, in order, and a later entry's failure still adds its
// own line after them.
TEST(Extract, SkippedNamesAreStillWarnedWhenALaterEntryFails) {
    TestDir dir;
    FixturePackage package;
    auto damaged = StoredFile("bad.txt", "some content");
    // The declared size of 1000 is far beyond the twelve bytes stored, so reading the entry fails
    // with "Stream read error".
    damaged.size = 1000;  // the stream ends long before
    package.Add(StoredFile("../evil.txt", "x")).Add(damaged);
    const fs::path file = package.WriteTo(dir / "pkg.zuv");

    ZuvRun run = RunZuv({"extract", "-o", ShownPath(dir / "dest"), ShownPath(file)});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "zuv: skipped \"../evil.txt\": the name leads outside the package folder\n"
              "zuv: Stream read error\n");
}

// `drawn` tells whether the bar should show on a terminal stderr with these options.
struct ProgressCase {
    const char* label;
    std::vector<std::string> options;
    bool drawn;
};

class Progress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, IsDrawnOnlyOnATerminalAndNotWithQuiet) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test body, so nothing below it runs on Windows.
    GTEST_SKIP() << "the tests start no console";
#endif
    const ProgressCase& c = GetParam();
    TestDir dir;
    const fs::path package = Mixed().WriteTo(dir / "data.zuv");
    std::vector<std::string> args = {"extract"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(ShownPath(package));

    ZuvRunOptions onTerminal = In(dir.path());
    // The run reports stderr as a terminal; without this flag the bar is never drawn, as the first
    // test shows.
    onTerminal.stderrIsTerminal = true;
    ZuvRun run = RunZuv(args, onTerminal);

    ASSERT_EQ(run.status, 0) << run.err;
    if (c.drawn) {
        // The first state is drawn at once; the line is erased at the end, leaving the terminal clean.
        EXPECT_NE(run.err.find("0 B of 22 B"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("a.txt"), std::string::npos) << run.err;
        // The last 4 bytes are a carriage return followed by ESC [ K, the terminal sequence that
        // clears the line.
        EXPECT_EQ(run.err.substr(run.err.size() - 4), "\r\033[K");
    } else {
        EXPECT_EQ(run.err, "");
    }
    // The files are written whether or not the bar is drawn.
    EXPECT_EQ(ReadFileBytes(dir / "data" / "docs" / "b.txt"), "bravo");
}

INSTANTIATE_TEST_SUITE_P(Extract, Progress,
                         ::testing::Values(ProgressCase{"terminal", {}, true},
                                           ProgressCase{"quiet", {"-q"}, false},
                                           ProgressCase{"quiet_long", {"--quiet", "-v"}, false}),
                         [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace zuv::testing
