// zuv.exe as Windows users meet it: the system's own error codes and texts, wide-character arguments,
// UTF-8 output, long paths, and the names that Windows cannot hold.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

namespace fs = std::filesystem;

// Builds the path from UTF-8 through u8string, so the name keeps characters that the ANSI code
// page lacks.
fs::path Utf8Path(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

TEST(WindowsErrors, ThePackageReaderGivesTheSystemsCodes) {
    TestDir dir;
    fs::create_directories(dir / "folder.zuv");
    const fs::path held = SamplePackage().WriteTo(dir / "held.zuv");
    FixturePackage distant = SamplePackage();
    distant.directoryOffset = INT32_MIN;
    const fs::path negative = distant.WriteTo(dir / "negative.zuv");

    // Held open by another handle that shares nothing.
    HANDLE holder = ::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // ASSERT stops here if the file could not be held, since the sharing case would then prove
    // nothing.
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const std::pair<fs::path, const char*> cases[] = {
        {dir / "missing.zuv", "File not found"},            // 2
        {dir / "no/such/folder.zuv", "Invalid filename"},   // 3
        {dir / "folder.zuv", "File access denied"},         // 5
        {held, "I/O error 32"},                              // a sharing violation
        {negative, "I/O error 131"},                         // a negative position
    };
    // Each failure must exit 1 with exactly one line: the message after the zuv prefix.
    for (const auto& [package, message] : cases) {
        const ZuvRun run = RunZuv({"list", ShownPath(package)});
        EXPECT_EQ(run.status, 1) << message;
        EXPECT_EQ(run.err, "zuv: " + std::string(message) + "\n");
    }
    ::CloseHandle(holder);
}

TEST(WindowsArguments, PackagesNamedOutsideTheAnsiCodePageOpen) {
    TestDir dir;
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
    // The package's name carries these bytes, and zuv receives them through a wide command line.
    const fs::path package = SamplePackage().WriteTo(dir.path() / Utf8Path(name + ".zuv"));

    ZuvRun run = RunZuv({"x", "-o", ShownPath(dir / "out"), ShownPath(package)});
    ASSERT_EQ(run.status, 0) << run.err;
    // The folder made for the package is its name without .zuv, and the sample holds readme.txt.
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / Utf8Path(name) / "readme.txt"));

    run = RunZuv({"list", "--json", ShownPath(package)});
    ASSERT_EQ(run.status, 0) << run.err;
    // The JSON must give back the path exactly as it was passed, so it survives both the wide
    // command line and the UTF-8 output.
    EXPECT_EQ(nlohmann::json::parse(run.out)["package"], ShownPath(package));
}

TEST(WindowsArguments, JsonNamesThePackageAsGiven) {
    TestDir dir;
    const fs::path package = SamplePackage().WriteTo(dir.path() / Utf8Path("caf\xC3\xA9.zuv"));
    const ZuvRun run = RunZuv({"list", "--json", ShownPath(package)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["package"], ShownPath(package));
}

TEST(WindowsNames, NamesWindowsCannotHoldAreSkippedWithAWarning) {
    TestDir dir;
    // Device names with or without an extension or in a later component, names with a trailing dot
    // or space, characters Windows forbids, an alternate stream, and a folder with a trailing dot.
    const char* unholdable[] = {"CON", "aux.txt", "COM1.log", "sub/nul", "LPT1/x.txt", "a.", "a ",
                                "what?.txt", "x<y", "quote\".txt", "pipe|d", "star*", "tab\there",
                                "file.txt:stream", "dots./x"};
    FixturePackage package;
    package.Add(StoredFile("a", "the only a"));
    for (const char* name : unholdable) package.Add(StoredFile(name, "must not be written"));
    package.Add(StoredFile("sub/ok.txt", "ok"));
    const fs::path file = package.WriteTo(dir / "names.zuv");

    const ZuvRun run = RunZuv({"extract", "-o", ShownPath(dir / "out"), ShownPath(file)});
    EXPECT_EQ(run.status, 1);
    std::string expected;
    // One line per name, in the package's order, with the tab shown in its escaped form.
    for (std::string name : unholdable) {
        if (name == "tab\there") name = "tab\\x09here";
        expected += "zuv: skipped \"" + name + "\": Windows cannot hold this name\n";
    }
    EXPECT_EQ(run.err, expected);
    // Only the two holdable entries are written, under names, the folder named after names.zuv.
    EXPECT_EQ(FilesBelow(dir / "out"), (std::set<std::string>{"names/a", "names/sub/ok.txt"}));
    EXPECT_EQ(ReadFileBytes(dir / "out/names/a"), "the only a");

    // The check decides them alike.
    const ZuvRun tested = RunZuv({"test", ShownPath(file)});
    EXPECT_EQ(tested.status, 1);
    // test must also exit 1 for the same names; only the CON line is checked.
    EXPECT_NE(tested.err.find("\"CON\": Windows cannot hold this name"), std::string::npos) << tested.err;
}

TEST(WindowsNames, APackageFolderNamedAfterADeviceFailsBeforeAnythingIsMade) {
    TestDir dir;
    // Only the literal form of a path can name a file "con.zuv" on Windows.
    const fs::path file = L"\\\\?\\" + fs::absolute(dir / "con.zuv").make_preferred().native();
    SamplePackage().WriteTo(file);
    const ZuvRun run = RunZuv({"extract", "-o", ShownPath(dir / "out"), ShownPath(file)});
    EXPECT_EQ(run.status, 1);
    // The package folder would be con, a device name, so the run stops before any output folder is
    // made.
    EXPECT_EQ(run.err, "zuv: The package \"con.zuv\" cannot be unpacked: Windows cannot hold a folder named \"con\"\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
    // Gone before the test folder is cleared, which would reach the console through the short name.
    EXPECT_TRUE(::DeleteFileW(file.c_str()));
}

TEST(WindowsPaths, OutputPathsLongerThanMaxPathAreWritten) {
    TestDir dir;
    // Three folders of 100 characters plus the other parts make the written path longer than 260
    // characters, the MAX_PATH limit.
    const std::string folder(100, 'f');
    const fs::path package = PackageOf({StoredFile(folder + "/" + folder + "/" + folder + "/end.txt", "deep")})
                                 .WriteTo(dir / "long.zuv");
    const ZuvRun run = RunZuv({"extract", "-o", ShownPath(dir / "out"), ShownPath(package)});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path written = dir / "out/long" / folder / folder / folder / "end.txt";
    // Makes sure the path really is past 260, so the case tests what its name says.
    ASSERT_GT(written.native().size(), 260u);
    // Read back through the same long form that the tool writes with.
    const std::wstring longForm = L"\\\\?\\" + fs::absolute(written).make_preferred().native();
    HANDLE file = ::CreateFileW(longForm.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Larger than the 4 bytes expected; one ReadFile is enough for a file this small.
    char buffer[8] = {};
    DWORD got = 0;
    ::ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    ::CloseHandle(file);
    EXPECT_EQ(std::string(buffer, got), "deep");
}

}  // namespace
}  // namespace zuv::testing
