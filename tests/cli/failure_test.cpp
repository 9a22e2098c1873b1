// Every family of failure ends the tool with one line "zuv: MESSAGE", the library's text, and status 1.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "tests/cli/run_zuv.h"
#include "tests/support/system_errors.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/common/errors.h"

namespace zuv::testing {
namespace {

using zuv::testing::ShownPath;

namespace fs = std::filesystem;

// The tested entry sits between two plain ones. This lets a failure during unpacking show that
// "first.txt" was written and "last.txt" never reached.
FixturePackage With(FixtureEntry entry) {
    FixturePackage package;
    package.Add(StoredFile("first.txt", "written before the failure"));
    package.Add(std::move(entry));
    package.Add(StoredFile("last.txt", "never reached"));
    return package;
}

// One row per failure family. The command rotates among list, test and extract so each family is
// checked through some command.
struct FailureCase {
    const char* label;
    const char* command;
    // Writes what the case needs below `dir` and returns the package path to pass.
    std::function<fs::path(const fs::path& dir)> setUp;
    // The message after "zuv: ", given the package path and the destination folder.
    std::function<std::string(const fs::path& package, const fs::path& out)> message;
    // For extract: the package was read and unpacking began, so "first.txt" was written before the failure.
    bool unpackStarts = false;
};

// The package is always named "pkg.zuv", so extract unpacks into out/pkg.
fs::path Write(const fs::path& dir, const FixturePackage& package) { return package.WriteTo(dir / "pkg.zuv"); }

// The message is fixed text that ignores both paths; `text` is captured by value so the lambda can
// outlive the argument.
std::function<std::string(const fs::path&, const fs::path&)> Text(std::string text) {
    return [text](const fs::path&, const fs::path&) { return text; };
}

// The reading failures come first and leave unpackStarts false. The unpacking failures that follow
// set it to true.
const FailureCase Cases[] = {
    // Opening and walking: the same failures as the window's Open command, for every command.
    {"missing file", "list", [](const fs::path& d) { return d / "none.zuv"; }, Text("File not found")},
    {"missing folder on the path", "test", [](const fs::path& d) { return d / "no" / "x.zuv"; },
     Text("Invalid filename")},
    {"a folder as package", "extract", [](const fs::path& d) { return d; }, Text("File access denied")},
    {"shorter than a header", "list",
     [](const fs::path& d) {
         WriteFileBytes(d / "short.zuv", ".zuv\1\0");
         return d / "short.zuv";
     },
     Text("Read beyond end of file")},
    {"wrong signature", "extract",
     [](const fs::path& d) {
         FixturePackage package;
         package.signature = "PK\3\4";
         return Write(d, package);
     },
     [](const fs::path& package, const fs::path&) { return "not a ZUV package: " + ShownPath(package); }},
    {"negative entry count", "list",
     [](const fs::path& d) {
         FixturePackage package;
         package.entryCount = -1;
         return Write(d, package);
     },
     Text("Range check error")},
    {"negative directory offset", "test",
     [](const fs::path& d) {
         // Three records are written, but the directory offset is negative.
         FixturePackage package = With(EmptyFile("a"));
         package.directoryOffset = -16;
         return Write(d, package);
     },
     Text("I/O error 131")},
    {"more entries than records", "list",
     [](const fs::path& d) {
         FixturePackage package = With(EmptyFile("a"));
         package.entryCount = 4;
         // Four entries are claimed while only three records exist, so reading runs off the end of
         // the file.
         return Write(d, package);
     },
     Text("Read beyond end of file")},
    {"name bytes past the end", "extract",
     [](const fs::path& d) {
         FixtureEntry entry = EmptyFile("cut");
         // The name length of 200 points past the end of this small file.
         entry.nameLength = 200;
         FixturePackage package;
         package.Add(entry);
         return Write(d, package);
     },
     Text("Read beyond end of file")},
    // Unpacking: the entry's failure ends the command.
    {"damaged stream", "extract",
     [](const fs::path& d) {
         FixtureEntry entry = StoredFile("bad.txt", "0123456789");
         entry.stored = "\x78\x9c\xff\xff\xff\xff";  // a block of the reserved type
         return Write(d, With(entry));
     },
     Text("Error"), true},
    {"preset dictionary", "extract",
     [](const fs::path& d) {
         FixtureEntry entry = StoredFile("dict.txt", "dictionary words");
         // The stream needs a preset dictionary to inflate, so unpacking it fails with the generic
         // "Error".
         entry.stored = ZlibCompressWithDictionary("dictionary words", "words");
         return Write(d, With(entry));
     },
     Text("Error"), true},
    {"stream ends before Size", "extract",
     [](const fs::path& d) {
         FixtureEntry entry = StoredFile("short.txt", "abc");
         // Size claims 10 bytes while the stream holds only "abc".
         entry.size = 10;
         return Write(d, With(entry));
     },
     Text("Stream read error"), true},
    {"stored data past the end", "extract",
     [](const fs::path& d) {
         FixtureEntry entry = StoredFile("cut.txt", "abc");
         // The compressed size reaches far past the end of the package.
         entry.compressedSize = 100000;
         return Write(d, With(entry));
     },
     Text("Stream read error"), true},
    {"offset of 2^31", "extract",
     [](const fs::path& d) {
         FixtureEntry entry = StoredFile("far.txt", "abc");
         // 2^31 is one more than the largest signed 32-bit value.
         entry.offset = 2147483648u;
         return Write(d, With(entry));
     },
     Text("Range check error"), true},
    {"a file where a folder is needed", "extract",
     [](const fs::path& d) {
         fs::create_directories(d / "out" / "pkg");
         // A plain file named "maps" stands where the folder for "maps/a.txt" must be created.
         WriteFileBytes(d / "out" / "pkg" / "maps", "a file");
         return Write(d, With(StoredFile("maps/a.txt", "abc")));
     },
     [](const fs::path&, const fs::path& out) {
         return "Cannot create file \"" + ShownPath(out / "pkg" / "maps" / "a.txt") + "\". " +
                SystemErrorText(testing::os_error::NotAFolder);
     }, true},
    {"a name that names a folder", "extract",
     [](const fs::path& d) { return Write(d, With(StoredFile("dir/", "abc"))); },
     [](const fs::path&, const fs::path& out) {
         // Appending "" gives the path a trailing separator, matching the stored name "dir/".
         return "Cannot create file \"" + ShownPath(out / "pkg" / "dir" / "") + "\". " + SystemErrorText(testing::os_error::IsAFolder);
     }, true},
};

class Failure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failure, OneLineWithTheLibraryTextAndStatusOne) {
    const FailureCase& c = GetParam();
    TestDir dir;
    const fs::path package = c.setUp(dir.path());
    const fs::path out = dir / "out";

    std::vector<std::string> args = {c.command};
    // Only extract takes -o; the other commands get just the package.
    if (std::string(c.command) == "extract") args.insert(args.end(), {"-o", ShownPath(out)});
    args.push_back(ShownPath(package));
    ZuvRun run = RunZuv(args);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuv: " + c.message(package, out) + "\n");
    EXPECT_EQ(run.out, "");
    if (c.unpackStarts) {
        // The failing entry ends the run: the files before it stay, the ones after it never come.
        EXPECT_EQ(ReadFileBytes(out / "pkg" / "first.txt"), "written before the failure");
        EXPECT_FALSE(fs::exists(out / "pkg" / "last.txt"));
    } else if (std::string(c.command) == "extract") {
        // A package that fails while being opened or walked must not leave a destination folder
        // behind.
        EXPECT_FALSE(fs::exists(out)) << "a package that cannot be read makes no folder";
    }
}

INSTANTIATE_TEST_SUITE_P(Families, Failure, ::testing::ValuesIn(Cases), [](const auto& test) {
    std::string name;
    // The labels become test names, so every character other than a letter or digit turns into
    // "_", for example "offset of 2^31" becomes "offset_of_2_31". The cast to unsigned char keeps
    // isalnum defined for bytes above 127.
    for (const char* p = test.param.label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

#ifndef _WIN32
// Windows has no device that refuses every write.
TEST(OutputFailure, StdoutThatCannotBeWrittenIsAFailure) {
    ZuvRunOptions options;
    // Every write to /dev/full fails with a disk-full error. This covers plain output as well as
    // help and version text.
    options.stdoutFile = "/dev/full";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", ZUV_SAMPLE_PACKAGE},
                                                 {"--help"}, {"list", "--help"}, {"--version"}}) {
        ZuvRun run = RunZuv(args, options);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(run.err, "zuv: cannot write the output: " + SystemErrorText(testing::os_error::DiskFull) + "\n") << args[0];
    }
}
#endif

}  // namespace
}  // namespace zuv::testing
