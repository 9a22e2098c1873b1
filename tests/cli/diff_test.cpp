// zuv diff: the trees that extraction would make, compared: exit status, stdout and stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/common/entry_notices.h"

namespace zuv::testing {
namespace {

FixtureEntry Versioned(std::string name, std::string_view content, std::uint16_t version) {
    // The entry differs from a plain StoredFile only in its version, so diff can report a version
    // change over the same content.
    FixtureEntry entry = StoredFile(std::move(name), content);
    entry.version = version;
    return entry;
}

// The same content in other stored bytes: the stream's header tells another level.
FixtureEntry Recompressed(std::string name, std::string_view content) {
    FixtureEntry entry = StoredFile(std::move(name), content);
    // The stored bytes are replaced with a level 1 zlib stream of the same content, so the content
    // is equal while the stored bytes may differ.
    entry.stored = ZlibCompress(content, 1);
    return entry;
}

FixtureEntry Damaged(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "0123456789");
    entry.stored = "\x78\x9c\xff\xff\xff\xff";  // a block of the reserved type
    return entry;
}

// Damaged as Damaged is, in other stored bytes: a block of the reserved type that is not the last.
FixtureEntry OtherwiseDamaged(std::string name) {
    FixtureEntry entry = Damaged(std::move(name));
    // Only the third stored byte changes, so the name and the size of 10 stay those of Damaged.
    entry.stored[2] = '\xfe';
    return entry;
}

// Size 5 but no stored data: extraction writes an empty file.
FixtureEntry SizeWithoutData(std::string name) {
    FixtureEntry entry = EmptyFile(std::move(name));
    // The table claims 5 bytes with no data behind them. Diff must treat it as the empty file that
    // extraction writes.
    entry.size = 5;
    return entry;
}

// Content of `size` bytes that compresses little, so that its stream spans many input pieces.
std::string Noise(std::size_t size, char first) {
    std::string content(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : content) {
        x = x * 1664525u + 1013904223u;
        // Each byte is the top byte of one generator step from a fixed seed. Two calls differ only
        // in their first byte, which is set to `first`.
        c = static_cast<char>(x >> 24);
    }
    content[0] = first;
    return content;
}

// Whole up to its last bytes, where the stream's checksum does not match: inflating it to its end
// fails with "Error".
FixtureEntry WrongChecksum(std::string name, std::string_view content) {
    FixtureEntry entry = StoredFile(std::move(name), content);
    // Flipping the low bit of the last stored byte leaves the data inflatable up to the final
    // check.
    entry.stored.back() = static_cast<char>(entry.stored.back() ^ 1);
    return entry;
}

// The reason text is taken from the shared notices, so the expected "skipped" lines follow any
// change to its wording.
const std::string Unsafe = SkipReasonText(SkipReason::UnsafeName);
// Diff prints this line first when each package holds a single top folder and the two folders have
// different names.
const std::string TopFolders = "= comparing v1/ with v2/: each package holds only that folder\n";
// Each is 1 MiB, and they differ only in byte 0, so a comparison finds the difference at once,
// long before any damage at the stream's end.
const std::string BigA = Noise(1 << 20, 'A');
const std::string BigB = Noise(1 << 20, 'B');

// `options` go between "-j N" and the two package names. `status`, `out` and `err` are the exact
// results expected.
struct DiffCase {
    const char* label;
    FixturePackage oldPackage;
    FixturePackage newPackage;
    std::vector<std::string> options;
    int status;
    std::string out;
    std::string err;
};

// A pair whose stored bytes are identical counts as the same even when damaged ("damaged on both
// sides" gives no error), while differing damaged bytes report the error with status 2. A change
// of size is reported without inflating, as "damaged and of another size" shows. Backslashes
// separate folders, "./d" equals "d", and of two equal names the later one wins, as extraction
// leaves it.
const DiffCase Cases[] = {
    {"the same", PackageOf({StoredFile("a", "1"), EmptyFile("e")}), PackageOf({StoredFile("a", "1"), EmptyFile("e")}),
     {}, 0, "", ""},
    {"added, removed and changed",
     PackageOf({StoredFile("a", "1"), StoredFile("b", "22"), StoredFile("c", "x"), StoredFile("e", "e"),
                StoredFile("same", "s")}),
     PackageOf({Versioned("a", "1", 2), StoredFile("b", "2222"), Versioned("c", "y", 3), StoredFile("d", "new"),
                StoredFile("same", "s")}),
     {}, 1, "M a (version 1 -> 2)\nM b (size 2 -> 4)\nM c (content, version 1 -> 3)\n+ d\n- e\n", ""},
    {"-q prints nothing", PackageOf({StoredFile("a", "1")}), PackageOf({StoredFile("a", "2")}), {"-q"}, 1, "", ""},
    {"other stored bytes, the same content", PackageOf({StoredFile("a", std::string(5000, 'z') + "end")}),
     PackageOf({Recompressed("a", std::string(5000, 'z') + "end")}), {}, 0, "", ""},
    {"the same bytes at other offsets, among other files",
     PackageOf({StoredFile("x", "first"), StoredFile("a", "content")}), PackageOf({StoredFile("a", "content")}), {}, 1,
     "- x\n", ""},
    {"a\\b against a/b", PackageOf({StoredFile("d\\a\\b", "x")}), PackageOf({StoredFile("d/a/b", "x")}), {}, 0, "", ""},
    {"the later of two equal names", PackageOf({StoredFile("d", "1"), StoredFile("d", "2")}),
     PackageOf({StoredFile("./d", "2")}), {}, 0, "", ""},
    {"the earlier of two equal names loses", PackageOf({StoredFile("d", "1"), StoredFile("d", "2")}),
     PackageOf({StoredFile("d", "1")}), {}, 1, "M d (content)\n", ""},
    {"an entry without data is an empty file", PackageOf({SizeWithoutData("s")}), PackageOf({EmptyFile("s")}), {}, 0,
     "", ""},
    {"skipped names", PackageOf({StoredFile("../up", "1"), StoredFile("ok", "o"), StoredFile("/abs", "2")}),
     PackageOf({StoredFile("ok", "o"), StoredFile("../up", "1"), StoredFile("z", "z")}), {}, 1,
     "! ../up: skipped (" + Unsafe + ")\n! /abs: skipped (" + Unsafe + ")\n+ z\n", ""},
    {"a damaged entry", PackageOf({Damaged("bad"), StoredFile("c", "1")}),
     PackageOf({StoredFile("bad", "0123456789"), StoredFile("c", "2")}), {}, 2, "M c (content)\n",
     "zuv: old.zuv/bad: Error\n"},
    {"damaged otherwise on both sides", PackageOf({Damaged("bad")}), PackageOf({OtherwiseDamaged("bad")}), {}, 2, "",
     "zuv: old.zuv/bad: Error\nzuv: new.zuv/bad: Error\n"},
    {"damaged on both sides", PackageOf({Damaged("bad")}), PackageOf({Damaged("bad"), StoredFile("n", "")}), {}, 1,
     "+ n\n", ""},
    {"damaged and of another size", PackageOf({Damaged("bad")}), PackageOf({StoredFile("bad", "x")}), {}, 1,
     "M bad (size 10 -> 1)\n", ""},
    // Each pair is inflated up to its first difference only: damage beyond it is not met.
    {"damage past the first difference in NEW", PackageOf({StoredFile("f", BigA)}),
     PackageOf({WrongChecksum("f", BigB)}), {}, 1, "M f (content)\n", ""},
    {"damage past the first difference in OLD", PackageOf({WrongChecksum("f", BigA)}),
     PackageOf({StoredFile("f", BigB)}), {"-q"}, 1, "", ""},
    {"damage where nothing differs before it", PackageOf({StoredFile("f", BigA)}),
     PackageOf({WrongChecksum("f", BigA)}), {}, 2, "", "zuv: new.zuv/f: Error\n"},
    {"top folders of other names", PackageOf({StoredFile("v1/a", "1"), StoredFile("v1/b", "2"), Damaged("v1/bad")}),
     PackageOf({StoredFile("v2/a", "1"), StoredFile("v2/b", "3"), StoredFile("v2/bad", "0123456789"),
                StoredFile("v2/sub/c", "c")}),
     {}, 2, TopFolders + "M b (content)\n+ sub/c\n", "zuv: old.zuv/v1/bad: Error\n"},
    {"the same below top folders", PackageOf({StoredFile("v1/a", "1")}), PackageOf({StoredFile("v2\\a", "1")}), {}, 0,
     TopFolders, ""},
    {"--no-strip", PackageOf({StoredFile("v1/a", "1")}), PackageOf({StoredFile("v2/a", "1")}), {"--no-strip"}, 1,
     "- v1/a\n+ v2/a\n", ""},
    {"a file beside the top folder", PackageOf({StoredFile("v1/a", "1"), StoredFile("w", "w")}),
     PackageOf({StoredFile("v2/a", "1")}), {}, 1, "- v1/a\n+ v2/a\n- w\n", ""},
    {"the same top folder", PackageOf({StoredFile("v/a", "1")}), PackageOf({StoredFile("v/a", "2")}), {}, 1,
     "M v/a (content)\n", ""},
    {"a top folder against a file", PackageOf({StoredFile("v1/a", "1")}), PackageOf({StoredFile("a", "1")}), {}, 1,
     "+ a\n- v1/a\n", ""},
#ifdef _WIN32
    {"control characters in a name", PackageOf({}), PackageOf({StoredFile("a\x1b[31m", "x")}), {}, 0,
     "! a\\x1b[31m: skipped (" + SkipReasonText(SkipReason::WindowsCannotHold) + ")\n", ""},
#else
    {"control characters in a name", PackageOf({}), PackageOf({StoredFile("a\x1b[31m", "x")}), {}, 1,
     "+ a\\x1b[31m\n", ""},
#endif
};

TEST(DiffCommand, ComparesTheTreesThatExtractionMakes) {
    for (const DiffCase& c : Cases) {
        // Every case runs with 1 thread and with 4, and the output must be the same for both.
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(std::string(c.label) + ", -j " + threads);
            TestDir dir;
            c.oldPackage.WriteTo(dir / "old.zuv");
            c.newPackage.WriteTo(dir / "new.zuv");
            std::vector<std::string> args = {"diff", "-j", threads};
            args.insert(args.end(), c.options.begin(), c.options.end());
            // The packages come last, after "diff", the thread count and the case's own options.
            args.insert(args.end(), {"old.zuv", "new.zuv"});
            const ZuvRun run = RunZuv(args, In(dir.path()));
            EXPECT_EQ(run.status, c.status);
            EXPECT_EQ(run.out, c.out);
            EXPECT_EQ(run.err, c.err);
        }
    }
}

// Enough files that several threads compare stored bytes, each over its own stretch of the paths:
// what changes near the stretches' ends is found as anywhere else.
TEST(DiffCommand, ManyFilesOnSeveralThreads) {
    std::vector<FixtureEntry> oldEntries;
    // Paths before the first and after the last of OLD's belong to the first and the last stretch.
    std::vector<FixtureEntry> newEntries = {StoredFile("a-first", "1")};
    std::string expected = "+ a-first\n";
    // The 20000 names f00000 to f19999 are padded with zeros, so their byte order follows i and
    // matches the order in which `expected` is built.
    constexpr int Files = 20000;
    for (int i = 0; i < Files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%05d", i);
        const std::string content = "content of " + std::string(name);
        oldEntries.push_back(StoredFile(name, content));
        // Every 5000th index and the one just before it count as near an end. Of these, the even
        // ones are only recompressed and must not be reported, and the odd ones are changed. For
        // example, i=0 and i=5000 are recompressed, while i=4999 and i=9999 are changed.
        const bool nearAnEnd = i % 5000 == 0 || i % 5000 == 4999;
        if (nearAnEnd && i % 2 == 0) {
            newEntries.push_back(Recompressed(name, content));  // the same, stored otherwise
        } else if (nearAnEnd || i % 3001 == 7) {
            // "CONTENT" replaces the first 7 characters, "content", so the size stays the same and
            // only "(content)" is reported.
            newEntries.push_back(StoredFile(name, "CONTENT" + content.substr(7)));
            expected += "M " + std::string(name) + " (content)\n";
        } else if (i % 4001 == 11) {
            expected += "- " + std::string(name) + "\n";
        } else {
            newEntries.push_back(StoredFile(name, content));
        }
        if (i % 6007 == 5) {
            // "f00005+" sorts after "f00005" and before "f00006", because '+' is below every
            // digit, so the added line falls right after its neighbour.
            newEntries.push_back(StoredFile(std::string(name) + "+", "added"));
            expected += "+ " + std::string(name) + "+\n";
        }
    }
    // "g-last" sorts after every "f" name, so it lands in the last stretch.
    newEntries.push_back(StoredFile("g-last", "2"));
    expected += "+ g-last\n";
    TestDir dir;
    PackageOf(oldEntries).WriteTo(dir / "old.zuv");
    PackageOf(newEntries).WriteTo(dir / "new.zuv");
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + threads);
        const ZuvRun run = RunZuv({"diff", "-j", threads, "old.zuv", "new.zuv"}, In(dir.path()));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, expected);
    }
}

TEST(DiffCommand, JsonHoldsEveryKind) {
    using Json = nlohmann::ordered_json;
    struct JsonCase {
        const char* label;
        FixturePackage oldPackage;
        FixturePackage newPackage;
        Json expected;
    };
    const JsonCase cases[] = {
        {"every kind",
         PackageOf({StoredFile("a", "1"), StoredFile("b", "22"), StoredFile("gone", "g"), StoredFile("same", "s"),
                    StoredFile("../x", "x")}),
         PackageOf({Versioned("a", "2", 7), StoredFile("b", "2222"), StoredFile("caf\xE9", "n"), StoredFile("same", "s")}),
         {{"old", "old.zuv"},
          {"new", "new.zuv"},
          {"added", {"caf\xC3\xA9"}},
          {"removed", {"gone"}},
          {"changed",
           {{{"path", "a"}, {"old", {{"size", 1}, {"version", 1}}}, {"new", {{"size", 1}, {"version", 7}}},
             {"what", {"content", "version"}}},
            {{"path", "b"}, {"old", {{"size", 2}, {"version", 1}}}, {"new", {{"size", 4}, {"version", 1}}},
             {"what", {"size"}}}}},
          {"skipped", {{{"path", "../x"}, {"reason", Unsafe}}}},
          {"same", 1}}},
        {"below top folders", PackageOf({StoredFile("v1/a", "1"), StoredFile("v1/gone", "g")}),
         PackageOf({StoredFile("v2/a", "2"), StoredFile("v2/new", "n")}),
         {{"old", "old.zuv"},
          {"new", "new.zuv"},
          {"compared_below", {{"old", "v1/"}, {"new", "v2/"}}},
          {"added", {"new"}},
          {"removed", {"gone"}},
          {"changed",
           {{{"path", "a"}, {"old", {{"size", 1}, {"version", 1}}}, {"new", {{"size", 1}, {"version", 1}}},
             {"what", {"content"}}}}},
          {"skipped", Json::array()},
          {"same", 0}}},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestDir dir;
        c.oldPackage.WriteTo(dir / "old.zuv");
        c.newPackage.WriteTo(dir / "new.zuv");
        const ZuvRun run = RunZuv({"diff", "--json", "old.zuv", "new.zuv"}, In(dir.path()));
        // Every JSON case has changes, so status 1 is expected before the output is parsed.
        ASSERT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(Json::parse(run.out), c.expected);
    }
}

#ifdef __linux__
// The most threads that the process `pid` ran at once, from its status, sampled until it ends.
int MostThreadsUntilExit(ZuvProcess& process) {
    int most = 0;
    while (!process.HasExited()) {
        std::ifstream status("/proc/" + std::to_string(process.Pid()) + "/status");
        for (std::string line; std::getline(status, line);) {
            // "Threads:" is 8 characters long, so substr(8) leaves the count, and stoi skips the
            // whitespace in front of it. Sampling every 200 µs keeps the highest count seen before
            // the process ends.
            if (line.rfind("Threads:", 0) == 0) most = std::max(most, std::stoi(line.substr(8)));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return most;
}

// -j N is the number of threads in all, however many files are inflated.
TEST(DiffCommand, RunsNoMoreThreadsThanAskedFor) {
    std::vector<FixtureEntry> oldEntries;
    std::vector<FixtureEntry> newEntries;
    const std::string noise = Noise(50000, 'n');
    for (int i = 0; i < 200; ++i) {
        const std::string content = std::to_string(i) + noise;
        oldEntries.push_back(StoredFile("f" + std::to_string(i), content));
        // 200 pairs, each distinct through its number prefix and each with different stored bytes,
        // so every pair must be inflated to be compared.
        newEntries.push_back(Recompressed("f" + std::to_string(i), content));  // inflated to be compared
    }
    TestDir dir;
    PackageOf(oldEntries).WriteTo(dir / "old.zuv");
    PackageOf(newEntries).WriteTo(dir / "new.zuv");
    for (const int threads : {1, 3}) {
        SCOPED_TRACE("-j " + std::to_string(threads));
        // The diff is started as its own process, with output sent to output.txt, so its threads
        // can be sampled while it runs.
        ZuvProcess diff({"diff", "-j", std::to_string(threads), (dir / "old.zuv").string(), (dir / "new.zuv").string()},
                        dir.path(), dir / "output.txt");
        const int most = MostThreadsUntilExit(diff);
        const ZuvRun run = diff.Wait();
        EXPECT_EQ(run.status, 0) << run.out;
        // A process that ends before the first sample leaves `most` at 0, and this check flags
        // that.
        EXPECT_GE(most, 1) << "the process was never seen";
        // The count includes the main thread, so -j 1 means that the process never shows more than
        // one thread.
        EXPECT_LE(most, threads);
    }
}
#endif

TEST(DiffCommand, TroubleIsStatusTwo) {
    TestDir dir;
    PackageOf({StoredFile("a", "1")}).WriteTo(dir / "old.zuv");
    // new.zuv holds a file "a" and also "a/b". Extracting a/b needs a folder where the file
    // stands, so diff stops with status 2 and prints nothing on stdout.
    PackageOf({StoredFile("a", "1"), StoredFile("a/b", "2")}).WriteTo(dir / "new.zuv");
    WriteFileBytes(dir / "text.zuv", "not a package at all");

    ZuvRun run = RunZuv({"diff", "old.zuv", "new.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zuv: new.zuv/a/b: Cannot create file \"", 0), 0u) << run.err;

    run = RunZuv({"diff", "old.zuv", "text.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zuv: not a ZUV package: text.zuv\n");

    // A missing package gives the same wording, "File not found", as every command gives it.
    run = RunZuv({"diff", "missing.zuv", "old.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "zuv: File not found\n");  // as every command tells it

    // Naming only one package is a usage error, which also gives status 2.
    run = RunZuv({"diff", "old.zuv"}, In(dir.path()));
    EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace zuv::testing
