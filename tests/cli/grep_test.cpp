// zuv grep: the lines of the files that extraction would write, as grep prints them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

TEST(GrepCommand, PrintsWhatGrepPrints) {
    TestDir dir;
    Searched().WriteTo(dir / "p.zuv");
    for (const GrepCase& c : Cases) {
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

TEST(GrepCommand, DamagedEntriesAreToldAndTheSearchGoesOn) {
    TestDir dir;
    PackageOf({Damaged("bad"), StoredFile("ok", "beta\n")}).WriteTo(dir / "some.zuv");
    PackageOf({Damaged("bad"), StoredFile("ok", "alpha\n")}).WriteTo(dir / "none.zuv");

    ZuvRun run = RunZuv({"grep", "beta", "some.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "ok:1:beta\n");
    EXPECT_EQ(run.err, "zuv: bad: Error\n");

    run = RunZuv({"grep", "beta", "none.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zuv: bad: Error\n");

#ifndef _WIN32
    ZuvRunOptions full = In(dir.path());
    full.stdoutFile = "/dev/full";
    run = RunZuv({"grep", "beta", "some.zuv"}, full);
    EXPECT_EQ(run.status, 2) << "output that cannot be written is trouble";
#endif

    run = RunZuv({"grep", "beta", "missing.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zuv: File not found\n");  // as every command tells it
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
