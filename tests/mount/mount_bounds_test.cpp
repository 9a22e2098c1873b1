// zuv mount against the kernel and against many readers: what the kernel was told once it keeps
// (names, attributes, listings, pages across opens), a thousand files read at once stay within the
// cache and a few threads, and a mount point that is no empty, unmounted folder is refused.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/run_zuv.h"
#include "tests/mount/mounted_package.h"
#include "tests/support/stored_content.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

// Under AddressSanitizer the process also holds the sanitizer's shadow memory and the quarantine of freed
// blocks, so its resident size says nothing of the mount's own bound; the threads still count.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoryIsTheMounts = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool MemoryIsTheMounts = false;
#else
constexpr bool MemoryIsTheMounts = true;
#endif
#else
constexpr bool MemoryIsTheMounts = true;
#endif

// A field of /proc/PID/status in kB ("VmHWM") or as a count ("Threads").
std::uint64_t StatusField(int pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1));
    }
    ADD_FAILURE() << "no " << field << " for " << pid;
    return 0;
}

std::set<std::string> Listing(DIR* folder) {
    rewinddir(folder);
    std::set<std::string> names;
    while (const dirent* child = readdir(folder)) names.insert(child->d_name);
    return names;
}

// Runs `check` in a child process and gives its exit status (what `check` returned), or -1 when it had not ended within
// `seconds` (it is then killed: a call that waits on a FUSE server can be killed).
template <typename Check>
int InChildWithin(int seconds, Check check) {
    const pid_t child = fork();
    if (child == 0) _exit(check());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With the server stopped, what was looked at once is still there: the kernel was told to keep names,
// attributes and listings for good, and the pages of a file when it is opened again; it opens files and
// folders without asking. A short timeout (FUSE's default is one second), a page cache dropped at open
// or an open sent to the server leaves the child waiting.
TEST(MountedKernelCache, NamesAttributesListingsAndPagesOutliveTheServer) {
    SKIP_WITHOUT_FUSE();
    TestDir dir;
    const std::string content = MakeContent(300000, 7);
    FixturePackage package;
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        paths.push_back("src/d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".c");
        package.Add(StoredFile(paths.back(), "file " + std::to_string(i)));
    }
    package.Add(Stored("src/big.bin", content));
    const fs::path point = dir / "mnt";
    fs::create_directory(point);
    Mounted mounted(package.WriteTo(dir / "p.zuv"), point);
    ASSERT_TRUE(mounted.up()) << mounted.log();

    std::vector<off_t> sizes;
    for (const std::string& path : paths) {
        struct stat st {};
        ASSERT_EQ(stat((point / path).c_str(), &st), 0) << path;
        sizes.push_back(st.st_size);
    }
    DIR* folder = opendir((point / "src").c_str());
    ASSERT_NE(folder, nullptr);
    const std::set<std::string> listed = Listing(folder);
    EXPECT_EQ(listed, (std::set<std::string>{".", "..", "big.bin", "d0", "d1", "d2"}));
    ASSERT_TRUE(FileText(point / "src" / "big.bin") == content);
    const int again = open((point / "src" / "big.bin").c_str(), O_RDONLY);
    ASSERT_GE(again, 0);

    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    mounted.Send(SIGSTOP);
    const int result = InChildWithin(10, [&] {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            struct stat later {};
            if (stat((point / paths[i]).c_str(), &later) != 0 || later.st_size != sizes[i]) return 1;
        }
        if (Listing(folder) != listed) return 2;
        // A folder and a file opened anew: the kernel opens them without asking.
        DIR* reopened = opendir((point / "src").c_str());
        if (reopened == nullptr || Listing(reopened) != listed) return 2;
        closedir(reopened);
        std::string bytes(content.size(), '\0');
        if (pread(again, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) || bytes != content) return 3;
        const int fresh = open((point / "src" / "big.bin").c_str(), O_RDONLY);
        std::string more(content.size(), '\0');
        const bool same = fresh >= 0 && pread(fresh, more.data(), more.size(), 0) == static_cast<ssize_t>(more.size()) && more == content;
        close(fresh);
        return same ? 0 : 3;
    });
    mounted.Send(SIGCONT);
    // 1: a name or its attributes, 2: the listing, 3: the file's bytes were wrong; -1: the kernel asked
    // the stopped server again, and waited.
    EXPECT_EQ(result, 0);
    close(again);
    closedir(folder);
}

// A thousand files of 12 MiB, open at once, read first at their starts and then through, 256 KiB at
// a time in turn, from eight threads: every byte is right, and the mount keeps to the cache and 32 MiB,
// with its threads bounded by -j, while they are read and once they are closed.
TEST(MountedBounds, AThousandFilesReadAtOnceStayWithinTheCacheAndTheThreads) {
    SKIP_WITHOUT_FUSE();
    constexpr int Files = 1000;
    constexpr std::size_t FileSize = std::size_t{12} << 20;
    constexpr std::uint64_t CacheMiB = 16;
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < Files + 100) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, Files + 100);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < Files + 100) GTEST_SKIP() << "this process may not open " << Files << " files";

    TestDir dir;
    // One stored stream that every entry points at, so that the package stays small.
    const std::string content = MakeContent(FileSize, 9);
    FixturePackage package;
    FixtureEntry first = Stored("f0000.bin", content);
    const std::uint32_t stored = static_cast<std::uint32_t>(first.stored.size());
    package.Add(std::move(first));
    for (int i = 1; i < Files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04d.bin", i);
        FixtureEntry entry = StoredFile(name, "");
        entry.stored.clear();
        entry.offset = 16;
        entry.compressedSize = stored;
        entry.size = static_cast<std::uint32_t>(FileSize);
        package.Add(std::move(entry));
    }
    const fs::path point = dir / "mnt";
    fs::create_directory(point);
    Mounted mounted(package.WriteTo(dir / "many.zuv"), point, {"-j", "4", "-o", "cache=" + std::to_string(CacheMiB)});
    ASSERT_TRUE(mounted.up()) << mounted.log();
    const std::uint64_t boundKiB = (CacheMiB + 32) << 10;
    // -j readers' threads that read ahead, -j + 4 that take the kernel's requests, and the tool's own.
    const std::uint64_t threadBound = 4 + (4 + 4) + 2;

    std::vector<int> fds;
    for (int i = 0; i < Files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04d.bin", i);
        fds.push_back(open((point / name).c_str(), O_RDONLY));
        ASSERT_GE(fds.back(), 0) << name;
    }
    std::atomic<int> wrong = 0;
    const auto readAll = [&](std::size_t piece, int rounds) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                std::string bytes(piece, '\0');
                for (int round = 0; round < rounds; ++round) {
                    for (int i = t; i < Files; i += 8) {
                        const std::uint64_t offset = round * piece;
                        const ssize_t got = pread(fds[i], bytes.data(), piece, static_cast<off_t>(offset));
                        if (got != static_cast<ssize_t>(piece) || content.compare(offset, piece, bytes) != 0) ++wrong;
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
    };
    readAll(4096, 1);
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(StatusField(mounted.pid(), "Threads"), threadBound);
    readAll(std::size_t{256} << 10, 3);
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(StatusField(mounted.pid(), "Threads"), threadBound);
    if (MemoryIsTheMounts) {
        EXPECT_LE(StatusField(mounted.pid(), "VmHWM"), boundKiB);
    }
    for (const int fd : fds) close(fd);
    if (MemoryIsTheMounts) {
        EXPECT_LE(StatusField(mounted.pid(), "VmRSS"), boundKiB);
    }
    EXPECT_LE(StatusField(mounted.pid(), "Threads"), threadBound);
}

TEST(MountPoint, OnlyAnEmptyFolderNotMountedYetIsTaken) {
    SKIP_WITHOUT_FUSE();
    TestDir dir;
    const fs::path taken = dir / "taken";
    fs::create_directory(taken);
    Mounted first(ZUV_SAMPLE_PACKAGE, taken);
    ASSERT_TRUE(first.up()) << first.log();
    WriteFileBytes(dir / "file", "a file");
    fs::create_directory(dir / "full");
    WriteFileBytes(dir / "full" / "inside", "something");
    struct Case {
        std::string point;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"file", "not a folder"},
        {"full", "the folder is not empty"},
        {"missing", "no such folder"},
        {"taken", "already mounted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const fs::path point = dir / c.point;
        const ZuvRun run = RunZuv({"mount", "-f", ZUV_SAMPLE_PACKAGE, point.string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "zuv: cannot mount on " + point.string() + ": " + c.why + "\n");
    }
    EXPECT_TRUE(fs::exists(dir / "full" / "inside"));
    EXPECT_FALSE(IsMountPoint(dir / "full"));
    // The mount that stood is untouched.
    EXPECT_EQ(FileText(taken / "readme.txt"), "This is a sample ZUV package.\nIt holds a few nested files.\n");
}

}  // namespace
}  // namespace zuv::testing
