// Real failures of the disk, not injected ones: folders without write permission, seen as an unprivileged
// user (the tests may run as root, who may write anywhere), and a disk that fills up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/common/errors.h"

namespace zuv::testing {
namespace {

using zuv::testing::ShownPath;

namespace fs = std::filesystem;

// Runs zuv as the user "nobody" when the tests run as root.
ZuvRunOptions Unprivileged(const fs::path& folder) {
    ZuvRunOptions options = In(folder);
    if (geteuid() == 0) options.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    return options;
}

// A test folder that another user may enter and read.
void OpenToOthers(const fs::path& folder) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

constexpr fs::perms ReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

FixturePackage TwoFiles() {
    FixturePackage package;
    package.Add(StoredFile("m0.bin", "first")).Add(StoredFile("m1.bin", "second"));
    return package;
}

TEST(RealFault, AReadOnlyDestinationNamesTheFolderThatCouldNotBeMade) {
    TestDir dir;
    OpenToOthers(dir.path());
    const fs::path package = TwoFiles().WriteTo(dir / "pkg.zuv");
    fs::create_directory(dir / "dest");
    fs::permissions(dir / "dest", ReadOnlyFolder);

    ZuvRun run = RunZuv({"extract", "-o", (dir / "dest").string(), package.string()}, Unprivileged(dir.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuv: Cannot create file \"" + (dir / "dest/pkg/m0.bin").string() + "\". " +
                           SystemErrorText(ENOENT) + " (cannot make the folder \"" + (dir / "dest/pkg").string() +
                           "\": " + SystemErrorText(EACCES) + ")\n");
    EXPECT_TRUE(fs::is_empty(dir / "dest"));
}

TEST(RealFault, AReadOnlyPackageFolderLeavesItsFilesAsTheyWere) {
    TestDir dir;
    OpenToOthers(dir.path());
    const fs::path package = TwoFiles().WriteTo(dir / "pkg.zuv");
    fs::create_directories(dir / "dest/pkg");
    OpenToOthers(dir / "dest");
    WriteFileBytes(dir / "dest/pkg/m0.bin", "old");
    fs::permissions(dir / "dest/pkg", ReadOnlyFolder);

    ZuvRun run = RunZuv({"extract", "-o", (dir / "dest").string(), package.string()}, Unprivileged(dir.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuv: Cannot create file \"" + (dir / "dest/pkg/m0.bin").string() + "\". " +
                           SystemErrorText(EACCES) + "\n");
    EXPECT_EQ(ReadFileBytes(dir / "dest/pkg/m0.bin"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dest/pkg"), fs::directory_iterator()), 1);
}

TEST(RealFault, ADiskThatFillsUpLeavesNoHalfFileAndNoTemporaryFile) {
    TestDir dir;
    FixturePackage package;
    std::string big(4 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
    package.Add(StoredFile("small.txt", "fits")).Add(StoredFile("big.bin", big));
    const fs::path file = package.WriteTo(dir / "pkg.zuv");
    fs::create_directories(dir / "cwd/pkg");
    WriteFileBytes(dir / "cwd/pkg/big.bin", "old");

    // A file-size limit of 1 MiB fails the write as a full disk does (dash counts 512-byte blocks).
    ZuvRunOptions options = In(dir / "cwd");
    options.wrapper = {"/bin/sh", "-c", "ulimit -f 2048 && exec \"$0\" \"$@\""};
    ZuvRun run = RunZuv({"extract", file.string()}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuv: Stream write error (\"" + (dir / "cwd/pkg/big.bin").string() + "\": " +
                           SystemErrorText(EFBIG) + ")\n");
    EXPECT_EQ(ReadFileBytes(dir / "cwd/pkg/small.txt"), "fits");
    EXPECT_EQ(ReadFileBytes(dir / "cwd/pkg/big.bin"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "cwd/pkg"), fs::directory_iterator()), 2);
}

// A file that zuv create cannot read is named with the system's reason, once the files before it are
// in; no package is left, and the one that stood at the path stays.
TEST(RealFault, AnUnreadableInputNamesTheFileAndLeavesNoPackage) {
    TestDir dir;
    OpenToOthers(dir.path());
    fs::create_directories(dir / "data");
    OpenToOthers(dir / "data");
    WriteFileBytes(dir / "data" / "a.txt", "readable");
    WriteFileBytes(dir / "data" / "b.txt", "secret");
    fs::permissions(dir / "data" / "b.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir / "out");
    fs::permissions(dir / "out", fs::perms::all);
    WriteFileBytes(dir / "out" / "data.zuv", "old");

    ZuvRun run = RunZuv({"create", "-o", "out/data.zuv", "data"}, Unprivileged(dir.path()));
    EXPECT_EQ(run.status, 1);
    const fs::path unreadable = fs::canonical(dir / "data" / "b.txt");
    EXPECT_EQ(run.err, "zuv: Cannot open file \"" + unreadable.string() + "\". " + SystemErrorText(EACCES) + "\n");
    EXPECT_EQ(FilesBelow(dir / "out"), std::set<std::string>{"data.zuv"});
    EXPECT_EQ(ReadFileBytes(dir / "out" / "data.zuv"), "old");
}

}  // namespace
}  // namespace zuv::testing
