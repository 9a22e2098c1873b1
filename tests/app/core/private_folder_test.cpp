// The window's private folder: made in one step for the user alone, named after the process that made
// it, and removed at a later start once that process has ended, even when it was killed.
#include "app/core/private_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/links.h"
#include "tests/support/test_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace zuv::app;

using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const char TemporaryVariable[] = "TMP";
#else
const char TemporaryVariable[] = "TMPDIR";
#endif

// Points the system's temporary folder at `folder` for as long as it lives.
class TemporaryFolderAt {
public:
    explicit TemporaryFolderAt(const fs::path& folder) {
        if (const char* value = std::getenv(TemporaryVariable)) before_ = value;
        Set(folder.string());
    }
    ~TemporaryFolderAt() { Set(before_); }

private:
    static void Set(const std::string& value) {
#ifdef _WIN32
        _putenv_s(TemporaryVariable, value.c_str());
#else
        if (value.empty()) {
            unsetenv(TemporaryVariable);
        } else {
            setenv(TemporaryVariable, value.c_str(), 1);
        }
#endif
    }
    std::string before_;
};

void WriteFile(const fs::path& file) { std::ofstream(file) << "taken out"; }

TEST(PrivateFolder, IsMadeForTheUserAloneUnderTheNameOfItsProcess) {
    TestDir dir;
    const TemporaryFolderAt temporary(dir.path());
#ifndef _WIN32
    // Whatever the user's umask lets through, the folder is the user's alone from its first moment.
    const mode_t umaskBefore = ::umask(0);
#endif
    PrivateFolder folder;
    const fs::path taken = folder.NewFolder();
#ifndef _WIN32
    ::umask(umaskBefore);
    struct stat status {};
    ASSERT_EQ(::stat(folder.Path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    const std::string process = std::to_string(::getpid());
#else
    const std::string process = std::to_string(::_getpid());
#endif
    EXPECT_EQ(folder.Path().parent_path(), dir.path());
    EXPECT_EQ(folder.Path().filename().string().rfind("zuv-unpacker-" + process + "-", 0), 0u) << folder.Path();
    EXPECT_EQ(taken.parent_path(), folder.Path());
    // A start while this run goes on leaves its folder alone.
    RemoveFoldersOfEndedRuns(dir.path());
    EXPECT_TRUE(fs::exists(taken));
    folder.Remove();
    EXPECT_FALSE(fs::exists(taken.parent_path()));
}

TEST(PrivateFolder, AStartRemovesOnlyFoldersOfEndedRunsOfThisUser) {
    TestDir dir;
    // No process can have this number; the other names are none of the program's folders.
    const fs::path ended = dir / "zuv-unpacker-99999999999-a1b2c3";
    const fs::path others[] = {dir / "zuv-unpacker-notes", dir / "zuv-unpacker-12x-abc", dir / "zuv-unpacker-99999999999-",
                               dir / "my-zuv-unpacker-99999999999-abc"};
    fs::create_directories(ended / "1");
    WriteFile(ended / "1" / "a.txt");
    for (const fs::path& other : others) fs::create_directory(other);
    // A link under a folder's name is never followed, nor removed with what it points to.
    const fs::path target = dir / "target";
    fs::create_directory(target);
    WriteFile(target / "kept.txt");
    const bool links = zuv::testing::SystemMakesLinks();
    if (links) zuv::testing::MakeLink(target, dir / "zuv-unpacker-99999999998-link", true);

    RemoveFoldersOfEndedRuns(dir.path());
    EXPECT_FALSE(fs::exists(ended));
    for (const fs::path& other : others) EXPECT_TRUE(fs::exists(other)) << other;
    EXPECT_TRUE(fs::exists(target / "kept.txt"));
    if (links) {
        EXPECT_TRUE(fs::is_symlink(dir / "zuv-unpacker-99999999998-link"));
    }
}

#ifndef _WIN32
// A child process that makes its private folder, takes a file out into it, says so through `ready`,
// and waits until the writing end of `go` closes; killed or not, it never removes the folder itself.
pid_t StartRun(const int (&ready)[2], const int (&go)[2]) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::close(ready[0]);
    ::close(go[1]);
    auto* folder = new PrivateFolder;  // never destroyed: the run ends as a killed one does
    WriteFile(folder->NewFolder() / "taken.txt");
    const char said = 1;
    if (::write(ready[1], &said, 1) != 1) ::_exit(2);
    char ignored;
    while (::read(go[0], &ignored, 1) > 0) {
    }
    ::_exit(0);
}

TEST(PrivateFolder, TheFolderOfAKilledRunGoesAtTheNextStartAndARunningOnesStays) {
    TestDir dir;
    const TemporaryFolderAt temporary(dir.path());
    int killedReady[2], killedGo[2], runningReady[2], runningGo[2];
    ASSERT_EQ(::pipe(killedReady), 0);
    ASSERT_EQ(::pipe(killedGo), 0);
    ASSERT_EQ(::pipe(runningReady), 0);
    ASSERT_EQ(::pipe(runningGo), 0);
    const pid_t killed = StartRun(killedReady, killedGo);
    const pid_t running = StartRun(runningReady, runningGo);
    char said;
    ASSERT_EQ(::read(killedReady[0], &said, 1), 1);
    ASSERT_EQ(::read(runningReady[0], &said, 1), 1);
    ::kill(killed, SIGKILL);
    // Killed, and not yet waited for: its number stays taken while it is a zombie.
    siginfo_t killedEnd{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(killed), &killedEnd, WEXITED | WNOWAIT), 0);
    ASSERT_EQ(killedEnd.si_code, CLD_KILLED);

    const auto folderOf = [&dir](pid_t process) {
        const std::string prefix = "zuv-unpacker-" + std::to_string(process) + "-";
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path();
        }
        return fs::path();
    };
    const fs::path killedFolder = folderOf(killed);
    const fs::path runningFolder = folderOf(running);
    ASSERT_TRUE(fs::exists(killedFolder / "1" / "taken.txt"));
    ASSERT_TRUE(fs::exists(runningFolder / "1" / "taken.txt"));
    // A folder that a running program holds stays, whatever its name says of its process (one that
    // runs in another PID namespace names a number that is free here).
    const fs::path foreign = dir / "zuv-unpacker-99999999999-held";
    fs::create_directory(foreign);
    const zuv::native::Handle hold = zuv::native::HoldFolder(foreign);

    RemoveFoldersOfEndedRuns(dir.path());
    EXPECT_FALSE(fs::exists(killedFolder));
    EXPECT_TRUE(fs::exists(runningFolder / "1" / "taken.txt"));
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    if (hold != zuv::native::InvalidHandle) {
        EXPECT_TRUE(fs::exists(foreign));
        zuv::native::Close(hold);
    }

    for (int end : {killedReady[0], killedReady[1], killedGo[0], killedGo[1], runningReady[0], runningReady[1],
                    runningGo[0]}) {
        ::close(end);
    }
    ::close(runningGo[1]);
    ASSERT_EQ(::waitpid(running, &status, 0), running);
    RemoveFoldersOfEndedRuns(dir.path());
    EXPECT_FALSE(fs::exists(runningFolder));
}
#endif

}  // namespace
