// zuv grep: the lines of the files that extraction would write, as grep prints them.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

FixtureEntry Damaged(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "0123456789");
    entry.stored = "\x78\x9c\xff\xff\xff\xff";  // a block of the reserved type
    return entry;
}

const std::string LongLine = std::string(1500, 'x') + "beta";

FixturePackage Searched() {
    return PackageOf({
        StoredFile("t/a.txt", "alpha\nBeta\ngamma beta\n"),
        StoredFile("t\\b.txt", "no match here\r\nbeta\tat the end"),
        StoredFile("bin.dat", std::string("beta\0binary", 11)),
        StoredFile("dup", "beta"),
        StoredFile("../evil", "beta"),
        StoredFile("ctl", "a\x1b[31mbeta\n"),
        StoredFile("long", "\n" + LongLine + "\n"),
        EmptyFile("empty"),
        StoredFile("dup", "nothing here"),
    });
}

struct GrepCase {
    const char* label;
    std::vector<std::string> args;  // the package goes after the first argument that is no option
    int status;
    std::string out;
    std::string err;
};

const std::string LongShown = "long:2:" + std::string(1000, 'x') + "\n";

const GrepCase Cases[] = {
    {"a fixed string", {"beta"}, 0,
     "t/a.txt:3:gamma beta\nt/b.txt:2:beta\tat the end\nbin.dat: binary file matches\nctl:1:a\\x1b[31mbeta\n" + LongShown,
     ""},
    {"-i", {"-i", "BETA", "t/*"}, 0, "t/a.txt:2:Beta\nt/a.txt:3:gamma beta\nt/b.txt:2:beta\tat the end\n", ""},
    {"-l", {"-l", "beta"}, 0, "t/a.txt\nt/b.txt\nbin.dat\nctl\nlong\n", ""},
    {"-c", {"-c", "-i", "beta"}, 0, "t/a.txt:2\nt/b.txt:1\nbin.dat:1\nctl:1\nlong:1\n", ""},
    {"-E", {"-E", "^(gam+a|no) "}, 0, "t/a.txt:3:gamma beta\nt/b.txt:1:no match here\\x0d\n", ""},
    {"-E -i", {"-E", "-i", "^BET?A$"}, 0, "t/a.txt:2:Beta\n", ""},
    {"an empty pattern matches every line", {"-c", "", "t/*"}, 0, "t/a.txt:3\nt/b.txt:2\n", ""},
    {"name patterns, on names and on paths", {"-l", "beta", "*.dat", "t/b*"}, 0, "t/b.txt\nbin.dat\n", ""},
    {"no match", {"zzz"}, 1, "", ""},
    {"a name pattern that selects nothing", {"beta", "nothing*"}, 1, "", ""},
    {"a bad regular expression", {"-E", "(unclosed"}, 2, "", ""},
};

// Runs each case at one thread and at three, which must print the same.
void ExpectCases(const FixturePackage& package, std::span<const GrepCase> cases) {
    TestDir dir;
    package.WriteTo(dir / "p.zuv");
    for (const GrepCase& c : cases) {
        for (const char* threads : {"1", "3"}) {
            SCOPED_TRACE(std::string(c.label) + ", -j " + threads);
            std::vector<std::string> args = {"grep", "-j", threads};
            bool placed = false;
            for (const std::string& arg : c.args) {
                args.push_back(arg);
                if (!placed && (arg.empty() || arg[0] != '-')) {
                    args.push_back("p.zuv");
                    placed = true;
                }
            }
            const ZuvRun run = RunZuv(args, In(dir.path()));
            EXPECT_EQ(run.status, c.status);
            EXPECT_EQ(run.out, c.out);
            if (c.status == 2) {
                EXPECT_NE(run.err, "");
            } else {
                EXPECT_EQ(run.err, c.err);
            }
        }
    }
}

TEST(GrepCommand, PrintsWhatGrepPrints) { ExpectCases(Searched(), Cases); }

// Six lines and a second file, for the options that choose lines and how they are shown.
FixturePackage Lines() {
    return PackageOf({
        StoredFile("f", "alpha one\nbeta two\ngamma three\ndelta four\nepsilon five\nzeta alpha\n"),
        StoredFile("g", "alphabet\nALPHA\n"),
    });
}

const GrepCase OptionCases[] = {
    {"-v", {"-v", "a"}, 0, "f:5:epsilon five\ng:2:ALPHA\n", ""},
    {"-v -i", {"-v", "-i", "a"}, 0, "f:5:epsilon five\n", ""},
    {"-v, every line matching", {"-v", "-i", "e|a", "-E", "-c"}, 1, "", ""},
    {"-v -c", {"-v", "-c", "alpha"}, 0, "f:4\ng:1\n", ""},
    {"-w", {"-w", "alpha"}, 0, "f:1:alpha one\nf:6:zeta alpha\n", ""},
    {"-x -i", {"-x", "-i", "alpha"}, 0, "g:2:ALPHA\n", ""},
    {"-x -w", {"-x", "-w", "-o", "ALPHA"}, 0, "g:2:ALPHA\n", ""},
    {"-x -E", {"-x", "-E", "[a-z]+ (one|five)"}, 0, "f:1:alpha one\nf:5:epsilon five\n", ""},
    {"-o", {"-o", "-E", "e[a-z]|al?pha"}, 0, "f:1:alpha\nf:2:et\nf:3:ee\nf:4:el\nf:5:ep\nf:6:et\nf:6:alpha\ng:1:alpha\ng:1:et\n", ""},
    {"-o -w with fixed strings", {"-o", "-w", "alpha"}, 0, "f:1:alpha\nf:6:alpha\n", ""},
    {"-q", {"-q", "alpha"}, 0, "", ""},
    {"-q without a match", {"-q", "omega"}, 1, "", ""},
    {"-e twice", {"-e", "beta", "-e", "gamma"}, 0, "f:2:beta two\nf:3:gamma three\n", ""},
    {"a newline between patterns", {"beta\ngamma"}, 0, "f:2:beta two\nf:3:gamma three\n", ""},
    {"-h", {"-h", "beta"}, 0, "2:beta two\n", ""},
    {"-H after -h", {"-h", "-H", "-n", "beta"}, 0, "f:2:beta two\n", ""},
    {"-A", {"-A1", "beta"}, 0, "f:2:beta two\nf-3-gamma three\n", ""},
    {"-B and -C, groups apart", {"-C1", "-E", "one|five"}, 0,
     "f:1:alpha one\nf-2-beta two\n--\nf-4-delta four\nf:5:epsilon five\nf-6-zeta alpha\n", ""},
    {"-B wins over -C", {"-C3", "-B0", "three"}, 0, "f:3:gamma three\nf-4-delta four\nf-5-epsilon five\nf-6-zeta alpha\n", ""},
    {"context across files", {"-C1", "-E", "^(zeta|alphabet)"}, 0,
     "f-5-epsilon five\nf:6:zeta alpha\n--\ng:1:alphabet\ng-2-ALPHA\n", ""},
};

TEST(GrepCommand, ChoosesAndShowsLinesAsGrepDoes) { ExpectCases(Lines(), OptionCases); }

// With -e, the first operand is the package, so that which operand is missing depends on -e.
TEST(GrepCommand, TellsWhichOperandIsMissing) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"grep"}, "PATTERN is required"},
        {{"grep", "beta"}, "PACKAGE is required"},
        {{"grep", "-e", "beta"}, "PACKAGE is required"},
    };
    for (const auto& [args, message] : cases) {
        const ZuvRun run = RunZuv(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}

#ifndef _WIN32
// Stored text is often Windows-1252: a fixed string of such bytes is matched byte for byte, also where
// -w or -x makes it a regular expression. (Windows passes arguments as UTF-16, which holds no such byte.)
TEST(GrepCommand, MatchesBytesThatAreNotUtf8) {
    const GrepCase cases[] = {
        {"alone", {"caf\xe9"}, 0, "x:1:caf\xe9 au lait\nx:2:caf\xe9s\n", ""},
        {"-w", {"-w", "caf\xe9"}, 0, "x:1:caf\xe9 au lait\n", ""},
        {"-x", {"-x", "-e", "caf\xe9s", "-e", "other"}, 0, "x:2:caf\xe9s\n", ""},
    };
    ExpectCases(PackageOf({StoredFile("x", "caf\xe9 au lait\ncaf\xe9s\n")}), cases);
}
#endif

// The lines before a file's first NUL byte are text, also where the NUL comes in the same piece of
// inflated data; a match in the line that holds it, or after it, ends the file with one notice.
TEST(GrepCommand, TextBeforeTheFirstNulPrints) {
    const std::string late = "foo early\n" + std::string(200000, 'x') + "\n" + std::string("\0\nfoo late\n", 11);
    const GrepCase cases[] = {
        {"a match before and after", {"foo"}, 0, "late:1:foo early\nlate: binary file matches\n", ""},
        {"only after", {"late"}, 0, "late: binary file matches\n", ""},
        {"-c counts past it", {"-c", "foo"}, 0, "late:2\n", ""},
        {"-v", {"-v", "-c", "x"}, 0, "late:3\n", ""},
    };
    ExpectCases(PackageOf({StoredFile("late", late)}), cases);
}

TEST(GrepCommand, DamagedEntriesAreToldAndTheSearchGoesOn) {
    TestDir dir;
    PackageOf({Damaged("bad"), StoredFile("ok", "beta\n")}).WriteTo(dir / "some.zuv");
    PackageOf({Damaged("bad"), StoredFile("ok", "alpha\n")}).WriteTo(dir / "none.zuv");

    // As grep: trouble is status 2 whether or not something matched, unless -q found a match.
    ZuvRun run = RunZuv({"grep", "beta", "some.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "ok:1:beta\n");
    EXPECT_EQ(run.err, "zuv: bad: Error\n");

    run = RunZuv({"grep", "-q", "beta", "some.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");

    run = RunZuv({"grep", "-q", "beta", "none.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zuv: bad: Error\n");

    run = RunZuv({"grep", "-s", "beta", "none.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "") << "-s keeps the damage unsaid, not its status";

#ifndef _WIN32
    PackageOf({StoredFile("ok", "beta\n")}).WriteTo(dir / "sound.zuv");
    ZuvRunOptions full = In(dir.path());
    full.stdoutFile = "/dev/full";
    run = RunZuv({"grep", "beta", "sound.zuv"}, full);
    EXPECT_EQ(run.status, 2) << "output that cannot be written is trouble";
#endif

    run = RunZuv({"grep", "beta", "missing.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zuv: File not found\n");  // as every command tells it
    run = RunZuv({"grep", "-s", "beta", "missing.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "");
}

// Inflated data comes in pieces of a few hundred KiB: a needle at every power of two from 4 KiB to
// 4 MiB, just before it, spans a piece boundary wherever the pieces end; and a line of 3 MiB, searched
// in pieces of its own, holds one across its first piece.
TEST(GrepCommand, FindsMatchesAcrossPieces) {
    std::string lines;
    std::vector<std::size_t> needles;
    for (std::size_t at = 4096; at <= (std::size_t{4} << 20); at *= 2) needles.push_back(at - 3);
    std::size_t next = 0;
    while (lines.size() < (std::size_t{4} << 20) + 100) {
        if (next < needles.size() && lines.size() + 100 > needles[next]) {
            lines.append(needles[next] - lines.size(), 'x');
            lines += "NEEDLE\n";
            ++next;
        } else {
            lines += std::string(99, 'y') + '\n';
        }
    }
    std::string longLine(std::size_t{3} << 20, 'z');
    longLine.replace((std::size_t{1} << 20) - 3, 6, "NEEDLE");

    TestDir dir;
    PackageOf({StoredFile("lines", lines), StoredFile("long", "first\n" + longLine + "\nlast\n")}).WriteTo(dir / "p.zuv");
    for (const char* options : {"-c", "-ci"}) {
        const ZuvRun run = RunZuv({"grep", options, "NEEDLE", "p.zuv"}, In(dir.path()));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "lines:" + std::to_string(needles.size()) + "\nlong:1\n");
    }
    const ZuvRun shown = RunZuv({"grep", "NEEDLE", "p.zuv", "long"}, In(dir.path()));
    EXPECT_EQ(shown.out, "long:2:" + std::string(1000, 'z') + "\n");

    // Line numbers counted over pieces of every size, told against the lines split one by one.
    std::string numbered;
    std::uint64_t number = 1;
    for (std::size_t start = 0; start < lines.size(); ++number) {
        const std::size_t end = lines.find('\n', start);
        const std::string line = lines.substr(start, end - start);
        if (line.find("NEEDLE") != std::string::npos) numbered += "lines:" + std::to_string(number) + ':' + line + '\n';
        start = end + 1;
    }
    EXPECT_EQ(RunZuv({"grep", "NEEDLE", "p.zuv", "lines"}, In(dir.path())).out, numbered);
}

}  // namespace
}  // namespace zuv::testing
