// zuv create: round trips through list, test and extract, reproducible bytes, the refusals that leave
// no package, and extract -O.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/cli/run_zuv.h"
#include "tests/support/links.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

namespace fs = std::filesystem;

// Content that compresses as real files do: words, with stretches of noise.
std::string Varied(std::size_t size, std::uint32_t seed) {
    std::string content(size, '\0');
    std::uint32_t x = seed;
    for (char& c : content) {
        x = x * 1664525u + 1013904223u;
        // Each byte takes one step of a 32-bit linear congruential generator. When the top four
        // bits are below 3, which happens for 3 of their 16 values, the byte is noise from bit 20
        // up. Otherwise it is one of the phrase's 18 characters, picked by bits 24 to 31 modulo
        // 18. The same seed always gives the same content.
        c = (x >> 28) < 3 ? static_cast<char>(x >> 20) : "lorem ipsum dolor\n"[(x >> 24) % 18];
    }
    return content;
}

// std::filesystem reads a char8_t string as UTF-8 on every platform, so non-ASCII names reach the
// same file on Windows and on POSIX.
fs::path U8(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// Files below `root`, by their UTF-8 paths with "/".
void WriteTree(const fs::path& root, const std::map<std::string, std::string>& files) {
    for (const auto& [name, content] : files) {
        const fs::path path = root / U8(name);
        // Parent folders are made first, so nested names such as "data/maps/world/big.map" need no
        // setup of their own.
        fs::create_directories(path.parent_path());
        WriteFileBytes(path, content);
    }
}

// The tree as its UTF-8 keys and contents.
std::map<std::string, std::string> ReadTree(const fs::path& root) {
    std::map<std::string, std::string> files;
    // FilesBelow gives "/" keys relative to root. Each key goes back through U8, so a non-ASCII
    // name opens the same file that WriteTree wrote.
    for (const std::string& key : FilesBelow(root)) files[key] = ReadFileBytes(root / U8(key));
    return files;
}

// A tree of what packages hold: nested folders, empty and multi-megabyte files, and names whose
// characters are Windows-1252's upper half ("é" 0xE9, "€" 0x80, "ÿ" 0xFF).
const std::map<std::string, std::string>& SampleTree() {
    // The map is static, so its megabytes of Varied content are made once on the first call and
    // then shared by every test that compares against it.
    static const std::map<std::string, std::string> tree = {
        {"data/readme.txt", "hello"},
        {"data/empty.txt", ""},
        {"data/maps/world/big.map", Varied(3 << 20, 1)},
        {"data/maps/a.txt", Varied(300000, 2)},
        {"data/caf\xC3\xA9/na\xC3\xAFve.txt", "accented"},
        {"data/\xE2\x82\xAC.txt", "euro"},
        {"data/\xC3\xBF.bin", Varied(70000, 3)},
    };
    return tree;
}

TEST(Create, WhatItStoresListsTestsAndExtractsAsTheTree) {
    TestDir dir;
    WriteTree(dir.path(), SampleTree());
    // The empty folder gives nothing to store. Create warns about it on stderr but still exits 0.
    fs::create_directories(dir / "data" / "nothing");

    // -v prints each stored name on its own line, in the order checked against `order` below.
    ZuvRun create = RunZuv({"create", "-v", "-o", "data.zuv", "data"}, In(dir.path()));
    ASSERT_EQ(create.status, 0) << create.err;
    EXPECT_EQ(create.err, "zuv: warning: \"" + NativeSeparators("data/nothing") +
                              "\": an empty folder cannot be stored in a package\n");
    // Sorted byte by byte on the stored names: "c" < "e" < "m" < "r" < 0x80 < 0xFF.
    const std::string order =
        "data/caf\xC3\xA9/na\xC3\xAFve.txt\ndata/empty.txt\ndata/maps/a.txt\ndata/maps/world/big.map\n"
        "data/readme.txt\ndata/\xE2\x82\xAC.txt\ndata/\xC3\xBF.bin\n";
    EXPECT_EQ(create.out, order);

    ZuvRun list = RunZuv({"list", "--json", "data.zuv"}, In(dir.path()));
    ASSERT_EQ(list.status, 0) << list.err;
    const nlohmann::json listing = nlohmann::json::parse(list.out);
    EXPECT_EQ(listing["version"], 1);
    std::string names;
    for (const auto& entry : listing["entries"]) {
        names += entry["name"].get<std::string>() + "\n";
        // at() throws on a name that is not in the tree, so this line also checks that every
        // listed name came from the tree. Each listed size must equal the source file's length.
        EXPECT_EQ(entry["size"], SampleTree().at(entry["name"].get<std::string>()).size());
        EXPECT_EQ(entry["version"], 1);
    }
    EXPECT_EQ(names, order);

    ZuvRun test = RunZuv({"test", "data.zuv"}, In(dir.path()));
    EXPECT_EQ(test.status, 0) << test.out << test.err;

    ZuvRun extract = RunZuv({"extract", "-o", "out", "data.zuv"}, In(dir.path()));
    ASSERT_EQ(extract.status, 0) << extract.err;
    // The package folder "data" holds the stored names, which start with the stored folder "data".
    EXPECT_EQ(ReadTree(dir / "out" / "data"), SampleTree());
}

TEST(Create, TheSameTreeGivesTheSameBytesOnAnyNumberOfThreads) {
    TestDir dir;
    WriteTree(dir / "in", SampleTree());
    // The same tree is packed with 1, 2 and 3 threads. All the packages must be byte-identical, so
    // the stored order and the compressed bytes must not depend on how the work was split.
    for (const char* threads : {"1", "2", "3"}) {
        ZuvRun run = RunZuv({"create", "-j", threads, "-o", std::string("j") + threads + ".zuv", "in/data"}, In(dir.path()));
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // -C takes the inputs in another folder: the same names, so the same package.
    ZuvRun moved = RunZuv({"create", "-C", "in", "-o", "moved.zuv", "data"}, In(dir.path()));
    ASSERT_EQ(moved.status, 0) << moved.err;
    // j1.zuv is the reference that every other package is compared with, byte for byte.
    const std::string first = ReadFileBytes(dir / "j1.zuv");
    EXPECT_EQ(ReadFileBytes(dir / "j2.zuv"), first);
    EXPECT_EQ(ReadFileBytes(dir / "j3.zuv"), first);
    EXPECT_EQ(ReadFileBytes(dir / "moved.zuv"), first);
}

TEST(Create, LevelsAndVersionsAreWrittenAsGiven) {
    TestDir dir;
    WriteTree(dir.path(), {{"big.txt", Varied(500000, 4)}, {"small.txt", "x"}});
    ASSERT_EQ(RunZuv({"create", "-l", "0", "-o", "stored.zuv", "big.txt"}, In(dir.path())).status, 0);
    ASSERT_EQ(RunZuv({"create", "-l", "9", "--package-version", "7", "--entry-version", "300", "-o", "best.zuv",
                      "big.txt", "small.txt"},
                     In(dir.path()))
                  .status,
              0);
    const nlohmann::json stored = nlohmann::json::parse(RunZuv({"list", "--json", "stored.zuv"}, In(dir.path())).out);
    const nlohmann::json best = nlohmann::json::parse(RunZuv({"list", "--json", "best.zuv"}, In(dir.path())).out);
    // At level 0 the compressed size exceeds the 500000 raw bytes, and at level 9 it falls below
    // them.
    EXPECT_GT(stored["entries"][0]["compressed_size"], 500000) << "level 0 stores";
    EXPECT_LT(best["entries"][0]["compressed_size"], 500000);
    EXPECT_EQ(best["version"], 7);
    EXPECT_EQ(best["entries"][1]["version"], 300);
    EXPECT_EQ(best["entries"][1]["name"], "small.txt") << "a named file is stored under its own name";
    EXPECT_EQ(RunZuv({"test", "stored.zuv"}, In(dir.path())).status, 0);
    // Create does not accept level 10. That is a usage error with status 2, apart from the
    // refusals of input, which give status 1.
    EXPECT_EQ(RunZuv({"create", "-l", "10", "-o", "x.zuv", "big.txt"}, In(dir.path())).status, 2);
}

TEST(Create, NamesThePackageAfterTheFirstInputAndReplacesAnOldOne) {
    TestDir dir;
    WriteTree(dir.path(), {{"maps/a.map", "new"}});
    WriteFileBytes(dir / "maps.zuv", "an old package");
    // `c` with no -o names the package after its first input, so "maps/" gives maps.zuv and
    // replaces the old file written above. `x -O` then prints the one stored file, which shows the
    // new content.
    ZuvRun run = RunZuv({"c", "maps/"}, In(dir.path()));
    ASSERT_EQ(run.status, 0) << run.err;
    ZuvRun extract = RunZuv({"x", "-O", "maps.zuv"}, In(dir.path()));
    EXPECT_EQ(extract.out, "new");
}

// Each refusal is one line, exit status 1, and leaves neither a package nor a temporary file; a package
// that stood at the path stays as it was.
TEST(Create, RefusesWhatAPackageCannotHoldAndWritesNothing) {
    // An empty message means that only the error's start can be checked. "PACKAGE" in a message
    // stands for the package path as zuv shows it.
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::string input;
        std::string message;  // after "zuv: "
    };
    // In the first case the package path, data/old.zuv, lies inside the input folder "data". In
    // the second case the input does not exist at all.
    std::vector<Case> cases = {
        {"the package among the inputs", {{"data/a.txt", "a"}, {"data/old.zuv", "old"}}, "data",
         "the package \"PACKAGE\" lies among the files to store"},
        {"a missing input", {}, "missing", ""},
    };
#ifndef _WIN32
    // Names that Windows cannot make at all.
    cases.push_back({"no Windows-1252 character", {{"data/\xE6\x97\xA5.txt", "x"}}, "data",
                     "cannot store \"data/\xE6\x97\xA5.txt\": its name has a character that Windows-1252 cannot represent"});
    // A name that is not valid UTF-8 gets the same refusal as a character that Windows-1252 lacks.
    cases.push_back({"not UTF-8", {{"data/\xFF.txt", "x"}}, "data",
                     "cannot store \"data/\xFF.txt\": its name has a character that Windows-1252 cannot represent"});
    cases.push_back({"unsafe", {{"data/...", "x"}}, "data",
                     "cannot store \"data/...\": every extractor would skip its name as unsafe"});
    cases.push_back({"a drive", {{"data/C:x", "x"}}, "data",
                     "cannot store \"data/C:x\": every extractor would skip its name as unsafe"});
    cases.push_back({"a backslash", {{"data/a\\b", "x"}}, "data",
                     "cannot store \"data/a\\b\": \"\\\" in its name would separate folders"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        WriteTree(dir.path(), c.files);
        // Only the first case puts the package inside its input. Every other case uses out.zuv
        // beside it, and a file holding "old" is made there, so each case can check that a package
        // already standing is left untouched.
        const fs::path package = c.files.count("data/old.zuv") ? dir / "data" / "old.zuv" : dir / "out.zuv";
        if (!fs::exists(package)) WriteFileBytes(package, "old");
        // This snapshot of every file is taken before the run. Comparing it with the files after
        // the run shows that no temporary or partial package was left behind.
        const std::set<std::string> before = FilesBelow(dir.path());

        ZuvRun run = RunZuv({"create", "-o", ShownPath(package), c.input}, In(dir.path()));
        EXPECT_EQ(run.status, 1);
        if (!c.message.empty()) {
            std::string message = c.message;
            // "PACKAGE" is 7 characters long. It is replaced by ShownPath of the package, the same
            // text that was passed to -o.
            if (const auto at = message.find("PACKAGE"); at != std::string::npos) message.replace(at, 7, ShownPath(package));
            EXPECT_EQ(run.err, "zuv: " + message + "\n");
        } else {
            // The rest of a missing input's message comes from the system, so only its start is
            // compared.
            EXPECT_EQ(run.err.rfind("zuv: cannot store \"missing\": ", 0), 0u) << run.err;
        }
        EXPECT_EQ(FilesBelow(dir.path()), before);
        EXPECT_EQ(ReadFileBytes(package), "old");
    }
}

TEST(Create, RefusesAFileOf4GiBBeforeReadingIt) {
    TestDir dir;
    fs::create_directories(dir / "data");
    WriteFileBytes(dir / "data" / "huge.bin", "");
    // Resizing the file to 2^32 bytes gives a file of exactly 4 GiB. Create must refuse it on its
    // size, and no out.zuv may appear.
    fs::resize_file(dir / "data" / "huge.bin", std::uintmax_t{1} << 32);  // sparse: nothing is written
    ZuvRun run = RunZuv({"create", "-o", "out.zuv", "data"}, In(dir.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuv: cannot store \"" + NativeSeparators("data/huge.bin") +
                           "\": a stored file must be smaller than 4 GiB\n");
    EXPECT_FALSE(fs::exists(dir / "out.zuv"));
}

TEST(Create, FollowsLinksOnlyWhereNamed) {
    if (!SystemMakesLinks()) GTEST_SKIP() << "this system makes no symbolic links";
    TestDir dir;
    WriteTree(dir.path(), {{"real/a.txt", "a"}, {"data/b.txt", "b"}});
    // data/inside is a link met while walking a folder, so it is skipped. "named" is a link given
    // on the command line, so it is followed, and its target's a.txt is stored as named/a.txt.
    MakeLink(dir / "real", dir / "data" / "inside", true);
    MakeLink(dir / "real", dir / "named", true);
    ZuvRun run = RunZuv({"create", "-o", "out.zuv", "data", "named"}, In(dir.path()));
    // Skipping content makes the run exit with 1 even though a package is written, as the
    // extraction below shows.
    EXPECT_EQ(run.status, 1) << "content was left out";
    EXPECT_EQ(run.err, "zuv: skipped \"" + NativeSeparators("data/inside") + "\": a symbolic link inside a folder is not followed\n");
    ASSERT_EQ(RunZuv({"x", "-o", "out", "out.zuv"}, In(dir.path())).status, 0);
    // Extracting out.zuv into "out" makes a folder out/out named after the package. It holds
    // data/b.txt and named/a.txt and nothing from the skipped link.
    EXPECT_EQ(FilesBelow(dir / "out" / "out"), (std::set<std::string>{"data/b.txt", "named/a.txt"}));
}

#ifndef _WIN32
// What create passes over is told by its kind before its name is looked at: a name that the stored
// text cannot hold stops the package only where a file is stored under it.
TEST(Create, WhatItSkipsNeverStopsIt) {
    const std::string snowman = "\xE2\x98\x83";  // no Windows-1252 character
    TestDir dir;
    WriteTree(dir.path(), {{"data/a.txt", "a"}});
    // There are three things under names that Windows-1252 cannot hold: a link, a FIFO, and a
    // folder that holds only a link. None of them stores a file, so each is only reported as
    // skipped and none causes the name refusal.
    fs::create_symlink("a.txt", dir / "data" / U8("link" + snowman));
    // mkfifo returns 0 when it succeeds.
    ASSERT_EQ(mkfifo((dir / "data" / U8("fifo" + snowman)).c_str(), 0644), 0);
    fs::create_directories(dir / "data" / U8("only links " + snowman));
    fs::create_symlink("../a.txt", dir / "data" / U8("only links " + snowman) / "link");

    ZuvRun run = RunZuv({"create", "-o", "out.zuv", "data"}, In(dir.path()));
    EXPECT_EQ(run.status, 1) << "content was left out";
    EXPECT_NE(run.err.find("zuv: skipped \"data/link" + snowman + "\": a symbolic link inside a folder is not followed\n"),
              std::string::npos) << run.err;
    EXPECT_NE(run.err.find("zuv: skipped \"data/fifo" + snowman + "\": it is neither a file nor a folder\n"),
              std::string::npos) << run.err;
    // The folder itself is not refused. Only the link inside it is reported, under the folder's
    // name.
    EXPECT_NE(run.err.find("zuv: skipped \"data/only links " + snowman + "/link\""), std::string::npos) << run.err;
    ASSERT_EQ(RunZuv({"x", "-o", "out", "out.zuv"}, In(dir.path())).status, 0);
    EXPECT_EQ(FilesBelow(dir / "out" / "out"), (std::set<std::string>{"data/a.txt"}));

    // A file below such a folder would be stored under its name: the folder is named in the refusal.
    WriteFileBytes(dir / "data" / U8("only links " + snowman) / "file.txt", "f");
    // The real file below the folder now needs the folder's name in a stored path, so the same run
    // fails on that name and writes no refused.zuv.
    run = RunZuv({"create", "-o", "refused.zuv", "data"}, In(dir.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("zuv: cannot store \"data/only links " + snowman +
                           "\": its name has a character that Windows-1252 cannot represent\n"),
              std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "refused.zuv"));
}

// A package keeps no mode: one warning at the end names the files whose mode extraction will not give
// back, the first few by path.
TEST(Create, WarnsOnceOfTheModesThatThePackageLoses) {
    // a-plain (0644) and b-group-writes (0664) are left out of the warning, so the test treats
    // those modes as ones that extraction gives back. The other seven are reported in path order:
    // five are named, and the rest are counted as "and 2 more".
    const std::map<std::string, fs::perms> modes = {
        {"data/a-plain", fs::perms(0644)},   {"data/b-group-writes", fs::perms(0664)},
        {"data/c-script", fs::perms(0755)},  {"data/d-secret", fs::perms(0600)},
        {"data/e-shadow", fs::perms(0640)},  {"data/f-set-uid", fs::perms(04755)},
        {"data/g-read-only", fs::perms(0444)}, {"data/h-own-exec", fs::perms(0744)},
        {"data/i-sticky", fs::perms(01644)},
    };
    TestDir dir;
    for (const auto& [name, mode] : modes) {
        // WriteTree is called once per file, each file holding its own name, so its mode can be
        // set right after it is made.
        WriteTree(dir.path(), {{name, name}});
        fs::permissions(dir / name, mode);
    }
    ZuvRun run = RunZuv({"create", "-o", "out.zuv", "data"}, In(dir.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "zuv: warning: 7 files lose their permissions: the package keeps none: \"data/c-script\" (0755), "
              "\"data/d-secret\" (0600), \"data/e-shadow\" (0640), \"data/f-set-uid\" (4755), "
              "\"data/g-read-only\" (0444) and 2 more\n");

    // After the removals a-plain is the only file left, and its mode of 0700 is reported in the
    // singular wording.
    fs::permissions(dir / "data" / "a-plain", fs::perms(0700));
    for (const char* name : {"b-group-writes", "c-script", "d-secret", "e-shadow", "f-set-uid", "g-read-only",
                             "h-own-exec", "i-sticky"}) {
        fs::remove(dir / "data" / name);
    }
    run = RunZuv({"create", "-o", "out.zuv", "data"}, In(dir.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "zuv: warning: 1 file loses its permissions: the package keeps none: \"data/a-plain\" (0700)\n");

    // -q silences the warning completely, and the status stays 0.
    run = RunZuv({"create", "-q", "-o", "out.zuv", "data"}, In(dir.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}
#endif

TEST(ExtractToStdout, WritesTheSelectedFilesDataInTableOrderAndNothingToDisk) {
    TestDir dir;
    FixturePackage package;
    package.Add(StoredFile("b.txt", "bravo ")).Add(EmptyFile("e.txt")).Add(StoredFile("sub/a.bin", std::string("\0\r\n\x80", 4)));
    package.WriteTo(dir / "p.zuv");

    // -O writes the data to stdout in table order: the 6 bytes of b.txt, nothing for e.txt, then
    // the 4 bytes of sub/a.bin with its NUL, CR, LF and high byte intact. That makes 10 bytes.
    ZuvRun all = RunZuv({"extract", "-O", "p.zuv"}, In(dir.path()));
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, std::string("bravo \0\r\n\x80", 10));
    // The pattern that matches nothing gives status 1 and a message, but the matched sub/a.bin is
    // still written.
    ZuvRun some = RunZuv({"x", "-O", "p.zuv", "sub/*", "none"}, In(dir.path()));
    EXPECT_EQ(some.status, 1);
    EXPECT_EQ(some.out, std::string("\0\r\n\x80", 4));
    EXPECT_EQ(some.err, "zuv: no stored file matches \"none\"\n");
    // Only the package remains in the folder, which shows that -O creates nothing on disk.
    EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"p.zuv"});

    // A damaged entry ends the output there, with its failure.
    FixturePackage damaged;
    damaged.Add(StoredFile("good.txt", "good"));
    FixtureEntry bad = StoredFile("bad.txt", "bad data here");
    // Flipping bits in the fifth stored byte of bad.txt damages its stream. Output stops after
    // good.txt, so after.txt never appears.
    bad.stored[4] = static_cast<char>(bad.stored[4] ^ 0x55);
    damaged.Add(bad).Add(StoredFile("after.txt", "after"));
    damaged.WriteTo(dir / "d.zuv");
    ZuvRun failed = RunZuv({"x", "-O", "d.zuv"}, In(dir.path()));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out.substr(0, 4), "good");
    EXPECT_EQ(failed.out.find("after"), std::string::npos);
    EXPECT_EQ(failed.err, "zuv: Error\n");
}

}  // namespace
}  // namespace zuv::testing
