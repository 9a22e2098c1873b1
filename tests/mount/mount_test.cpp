// zuv mount, mounted for real through FUSE: the tree is extract's, reads are right at any offset and
// from several threads, damage gives EIO, nothing can be written, and the mount goes as it should.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/run_zuv.h"
#include "tests/mount/mounted_package.h"
#include "tests/support/damaged_stream.h"
#include "tests/support/stored_content.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

namespace fs = std::filesystem;

// Counts every place where part occurs in text, so a log line that a test expects once can be
// checked for repeats.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search starts again one past each match, so overlapping matches count: "aa" occurs twice
    // in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Reads up to count bytes at offset and trims the string to what pread returned. On failure it
// returns "" and stores errno in *error. A short or empty read at the end of the file stores 0, so
// callers tell end of file from failure by error alone.
std::string PreadText(int fd, std::uint64_t offset, std::size_t count, int* error = nullptr) {
    std::string out(count, '\0');
    const ssize_t got = pread(fd, out.data(), count, static_cast<off_t>(offset));
    // errno is read right after pread, before the resize can disturb it.
    if (error) *error = got < 0 ? errno : 0;
    out.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return out;
}

// Names that exercise the mapping: "\" as a separator, a later equal name, an empty file, an entry
// without data, an ANSI name, unsafe names, and last a file that a later entry needs as a folder,
// where extraction stops.
FixturePackage Generated() {
    FixturePackage package;
    FixtureEntry noData = StoredFile("nodata.bin", "lost");
    // With no stored bytes the entry still mounts, and reads as an empty file.
    noData.compressedSize = 0;
    package.Add(StoredFile("top.txt", "top"))
        .Add(StoredFile("maps\\world\\a.map", MakeContent(200000, 5)))
        .Add(StoredFile("maps/world/b.map", "bravo"))
        .Add(StoredFile("dup.txt", "first"))
        .Add(StoredFile("../evil.txt", "outside"))
        .Add(StoredFile("/abs.txt", "absolute"))
        .Add(StoredFile("caf\xE9/cr\xE8me.txt", "ansi"))
        .Add(EmptyFile("docs/empty.txt"))
        .Add(std::move(noData))
        .Add(StoredFile("dup.txt", "second"))
        .Add(StoredFile("x", "a file"))
        .Add(StoredFile("x/y.txt", "needs x as a folder"));
    return package;
}

TEST(Mount, ShowsTheTreeThatExtractWrites) {
    SKIP_WITHOUT_FUSE();
    TestDir dir;
    struct Case {
        std::string name;
        fs::path package;
    };
    const std::vector<Case> cases = {
        {"sample", ZUV_SAMPLE_PACKAGE},
        {"generated", Generated().WriteTo(dir / "generated.zuv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / ("out-" + c.name);
        // Extraction writes into a folder named after the package stem, under out.
        RunZuv({"extract", "-q", "-o", out.string(), c.package.string()});
        const fs::path extracted = out / c.package.stem();
        ASSERT_TRUE(fs::is_directory(extracted));
        const fs::path point = dir / ("mnt-" + c.name);
        fs::create_directory(point);
        // Mounted starts the foreground mount and waits up to 20 seconds for the point to show in
        // mountinfo, so up() is false only if it never came.
        Mounted mounted(c.package, point);
        ASSERT_TRUE(mounted.up()) << mounted.log();
        // diff -r exits 0 only when both trees have the same names and bytes. The quotes keep a
        // path with spaces as one argument.
        EXPECT_EQ(std::system(("diff -r '" + extracted.string() + "' '" + point.string() + "'").c_str()), 0);
    }

    // Unsafe names are absent, and named once when the mount starts; so is the entry that fails.
    const fs::path point = dir / "mnt-generated";
    // The loop's Mounted for this point was destroyed at the end of its pass, which unmounted it,
    // so the point can be mounted again here.
    Mounted mounted(dir / "generated.zuv", point);
    ASSERT_TRUE(mounted.up()) << mounted.log();
    EXPECT_FALSE(fs::exists(point / "evil.txt"));
    EXPECT_FALSE(fs::exists(point / "abs.txt"));
    EXPECT_FALSE(fs::exists(point / "x" / "y.txt"));
    // Of two entries with the same name, the later one is shown.
    EXPECT_EQ(FileText(point / "dup.txt"), "second");
    EXPECT_EQ(FileText(point / "nodata.bin"), "");
    const std::string log = mounted.log();
    // Exactly one each, although the mount has been started twice in this test: the log of this
    // mount alone is read, so a line repeated on each lookup would fail.
    EXPECT_EQ(Occurrences(log, "zuv: skipped \"../evil.txt\": "), 1u) << log;
    EXPECT_EQ(Occurrences(log, "zuv: skipped \"/abs.txt\": "), 1u) << log;
    EXPECT_EQ(Occurrences(log, "zuv: skipped \"x/y.txt\": Cannot create file"), 1u) << log;

    // Sizes, modes, owner and times.
    struct stat package{}, file{}, folder{};
    // The package's own time is what every file and folder of the mount must carry.
    ASSERT_EQ(stat((dir / "generated.zuv").c_str(), &package), 0);
    ASSERT_EQ(stat((point / "maps" / "world" / "a.map").c_str(), &file), 0);
    ASSERT_EQ(stat((point / "maps").c_str(), &folder), 0);
    // The length given to MakeContent for a.map in Generated.
    EXPECT_EQ(file.st_size, 200000);
    // Modes are compared whole: no write or execute bits on files, and read and search for all on
    // folders.
    EXPECT_EQ(file.st_mode, S_IFREG | 0444);
    EXPECT_EQ(folder.st_mode, S_IFDIR | 0555);
    for (const struct stat* st : {&file, &folder}) {
        EXPECT_EQ(st->st_uid, getuid());
        EXPECT_EQ(st->st_gid, getgid());
        // Times must match the package to the nanosecond, not just the second.
        EXPECT_EQ(st->st_mtim.tv_sec, package.st_mtim.tv_sec);
        EXPECT_EQ(st->st_mtim.tv_nsec, package.st_mtim.tv_nsec);
    }
}

// Listings come in pieces, each from where the one before ended, with attributes where asked for:
// every child once, with its own size.
TEST(Mount, AFolderOfThousandsListsEveryChildOnceWithItsSize) {
    SKIP_WITHOUT_FUSE();
    TestDir dir;
    FixturePackage package;
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        std::string name = "f";
        // Adding 10000 gives every name five digits, so the names sort alike as text and the index
        // comes back from characters 1 to 5: i = 12 gives "f10012.txt".
        name += std::to_string(10000 + i);
        name += ".txt";
        package.Add(StoredFile("big\\" + name, std::string(static_cast<std::size_t>(1 + i % 7), 'x')));
        expected.push_back(name);
    }
    package.Add(StoredFile("big/sub/inner.txt", "inner"));
    expected.push_back("sub");
    std::sort(expected.begin(), expected.end());
    const fs::path packagePath = package.WriteTo(dir / "many.zuv");

    // The same package is listed without and with readdirplus, since the two build listings in
    // different ways.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-o", "readdirplus"}}) {
        SCOPED_TRACE(options.empty() ? "plain listings" : "listings with attributes");
        // The folders are "mnt0" and "mnt2", so each mount has its own point.
        const fs::path point = dir / ("mnt" + std::to_string(options.size()));
        fs::create_directory(point);
        Mounted mounted(packagePath, point, options);
        ASSERT_TRUE(mounted.up()) << mounted.log();
        std::vector<std::string> listed;
        std::size_t wrongSizes = 0;
        for (const fs::directory_entry& child : fs::directory_iterator(point / "big")) {
            const std::string name = child.path().filename().string();
            listed.push_back(name);
            if (name == "sub") {
                if (!child.is_directory()) ++wrongSizes;
            } else if (child.file_size() != 1 + (std::stoul(name.substr(1, 5)) - 10000) % 7) {
                ++wrongSizes;
            }
        }
        std::sort(listed.begin(), listed.end());
        // Both lists are sorted and compared whole, so a child listed twice or not at all fails
        // here.
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(wrongSizes, 0u);
    }
}

// Builds one package for the whole suite, since its content is large. It holds a 64 MiB file and
// three of just over 3 MiB, and their bytes stay in memory to compare reads with.
class MountedBigFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TestDir;
        contents_ = new std::vector<std::string>;
        FixturePackage package;
        for (unsigned i = 0; i < 4; ++i) {
            // For i = 0 this is 64 << 20 = 67108864 bytes. For i = 1 it is (3 << 20) + 1000 =
            // 3146728.
            contents_->push_back(MakeContent(i == 0 ? (64u << 20) : (3u << 20) + i * 1000, 10 + i));
            package.Add(Stored("file" + std::to_string(i) + ".bin", contents_->back()));
        }
        package.WriteTo(*dir_ / "big.zuv");
    }
    static void TearDownTestSuite() {
        // Deleted when the suite ends, after the last test that reads them.
        delete contents_;
        delete dir_;
    }
    static TestDir* dir_;
    static std::vector<std::string>* contents_;
};
TestDir* MountedBigFiles::dir_ = nullptr;
std::vector<std::string>* MountedBigFiles::contents_ = nullptr;

TEST_F(MountedBigFiles, RandomReadsAcrossAccessPointsGiveTheExtractedBytes) {
    SKIP_WITHOUT_FUSE();
    const fs::path point = *dir_ / "mnt-random";
    fs::create_directory(point);
    Mounted mounted(*dir_ / "big.zuv", point);
    ASSERT_TRUE(mounted.up()) << mounted.log();
    ASSERT_EQ(RunZuv({"extract", "-q", "-o", (*dir_ / "out").string(), (*dir_ / "big.zuv").string(), "file0.bin"}).status, 0);
    const std::string extracted = FileText(*dir_ / "out" / "big" / "file0.bin");
    ASSERT_TRUE(extracted == (*contents_)[0]);

    const int fd = open((point / "file0.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A fixed seed gives the same offsets on every run, so a failure can be repeated.
    std::mt19937 random(3);
    // Far in first, which leaves points behind it; then reads at and across them, in any order, and
    // again after the kernel has let go of the pages it kept.
    EXPECT_TRUE(PreadText(fd, 50u << 20, 4096) == extracted.substr(50u << 20, 4096));
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 150; ++i) {
            std::uint64_t offset = random() % extracted.size();
            // On even reads the offset is rounded down to a multiple of 1 MiB, then moved 100
            // bytes back, so the read starts just before a boundary and crosses it. Offset 5300000
            // becomes 5242880, then 5242780. The max keeps offsets below 1 MiB at 0 instead of
            // wrapping.
            if (i % 2 == 0) offset = std::max<std::uint64_t>(offset & ~((std::uint64_t{1} << 20) - 1), 100) - 100;
            // A read that runs past the end is cut short by pread and by substr alike, so the
            // comparison still holds.
            const std::size_t count = 1 + random() % 20000;
            ASSERT_TRUE(PreadText(fd, offset, count) == extracted.substr(offset, count)) << offset << " " << count;
        }
        // This asks the kernel to drop its cached pages, so the second round is served by the
        // mount again.
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    close(fd);
    // Reading the whole file after random reads checks that they left nothing wrong behind.
    EXPECT_TRUE(FileText(point / "file0.bin") == extracted);
}

TEST_F(MountedBigFiles, FourThreadsReadOneFileAndDifferentFiles) {
    SKIP_WITHOUT_FUSE();
    const fs::path point = *dir_ / "mnt-threads";
    fs::create_directory(point);
    Mounted mounted(*dir_ / "big.zuv", point);
    ASSERT_TRUE(mounted.up()) << mounted.log();

    // Each thread counts into its own slot, so no two threads write the same int.
    std::vector<int> wrong(4, 0);
    const auto reader = [&](int thread, int fd, const std::string& content) {
        // Seeded by the thread's number, so the four threads read different offsets.
        std::mt19937 random(static_cast<unsigned>(thread));
        for (int i = 0; i < 100; ++i) {
            const std::uint64_t offset = random() % content.size();
            const std::size_t count = 1 + random() % 70000;
            if (PreadText(fd, offset, count) != content.substr(offset, count)) ++wrong[thread];
        }
    };
    // One file, one descriptor, four threads.
    const int shared = open((point / "file1.bin").c_str(), O_RDONLY);
    ASSERT_GE(shared, 0);
    std::vector<std::thread> threads;
    // std::cref hands each thread a reference to the content instead of a copy of several MiB.
    for (int t = 0; t < 4; ++t) threads.emplace_back(reader, t, shared, std::cref((*contents_)[1]));
    for (std::thread& t : threads) t.join();
    close(shared);
    EXPECT_EQ(wrong, std::vector<int>(4, 0));

    // Four files at once, each read whole.
    threads.clear();
    // A byte each: a vector<bool> packs the four into bits of one word, which the threads would all write.
    std::vector<char> whole(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, so each thread keeps its own index as the loop goes on.
        threads.emplace_back([&, t] {
            whole[t] = FileText(point / ("file" + std::to_string(t) + ".bin")) == (*contents_)[t];
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(whole, std::vector<char>(4, 1));
}

TEST(Mount, ADamagedEntryGivesEioAndItsNeighboursRead) {
    SKIP_WITHOUT_FUSE();
    TestDir dir;
    const std::string good = MakeContent(300000, 20);
    const std::string large = MakeContent(9u << 20, 21);  // large enough to be inflated ahead of its reads
    FixtureEntry damaged = Stored("bad.bin", large);
    // The stored bytes are replaced by a stream that inflates only the first half of large.
    damaged.stored = StreamDamagedInTheMiddle(large);
    FixtureEntry cut = StoredFile("cut.bin", "short");
    cut.size = 100;  // the stream ends before Size
    const fs::path package =
        PackageOf({StoredFile("before.bin", good), damaged, cut, StoredFile("after.bin", good)}).WriteTo(dir / "d.zuv");
    const fs::path point = dir / "mnt";
    fs::create_directory(point);
    Mounted mounted(package, point);
    ASSERT_TRUE(mounted.up()) << mounted.log();

    // Read through: the bytes before the damage come, then EIO, every time it is reached.
    for (int pass = 0; pass < 2; ++pass) {
        // The file is opened again in each pass, so the second pass checks that the error comes
        // again after it has been given once.
        const int fd = open((point / "bad.bin").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        std::string read;
        int error = 0;
        while (true) {
            // Each read of 64 KiB starts where the bytes read so far end. The loop stops on an
            // error or an empty read.
            const std::string piece = PreadText(fd, read.size(), 65536, &error);
            if (error != 0 || piece.empty()) break;
            read += piece;
        }
        close(fd);
        // The read must end in EIO, not in a quiet end of file.
        EXPECT_EQ(error, EIO);
        EXPECT_GT(read.size(), 0u);
        // The damage begins at half of the content, so at most 9 MiB / 2 = 4718592 bytes can come.
        EXPECT_LE(read.size(), large.size() / 2);
        EXPECT_TRUE(read == large.substr(0, read.size()));
    }
    // cut.bin claims 100 bytes but its stream holds 5, so a read of the whole claimed size meets
    // the early end.
    const int fd = open((point / "cut.bin").c_str(), O_RDONLY);
    int error = 0;
    PreadText(fd, 0, 100, &error);
    close(fd);
    EXPECT_EQ(error, EIO);

    EXPECT_TRUE(FileText(point / "before.bin") == good);
    EXPECT_TRUE(FileText(point / "after.bin") == good);
    // Each failure told once, with extraction's message.
    const std::string log = mounted.log();
    // Reported once, although bad.bin was read through twice.
    EXPECT_EQ(Occurrences(log, "zuv: \"bad.bin\": Error\n"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "zuv: \"cut.bin\": Stream read error\n"), 1u) << log;
    // Two messages in all, so the good neighbours and the repeated pass logged nothing more.
    EXPECT_EQ(Occurrences(log, "zuv: "), 2u) << log;
}

TEST(Mount, EveryWriteGivesErofs) {
    SKIP_WITHOUT_FUSE();
    TestDir dir;
    const fs::path point = dir / "mnt";
    fs::create_directory(point);
    Mounted mounted(ZUV_SAMPLE_PACKAGE, point);
    ASSERT_TRUE(mounted.up()) << mounted.log();
    const std::string file = (point / "readme.txt").string();
    const std::string folder = (point / "docs").string();
    const std::string fresh = (point / "new.txt").string();
    struct Case {
        const char* what;
        std::function<int()> call;  // -1 with errno on failure
    };
    // Each call must fail with EROFS, whether it opens, creates, renames, removes or changes
    // attributes.
    const std::vector<Case> cases = {
        {"open for writing", [&] { return open(file.c_str(), O_WRONLY); }},
        {"open for reading and writing", [&] { return open(file.c_str(), O_RDWR); }},
        {"truncate on open", [&] { return open(file.c_str(), O_RDONLY | O_TRUNC); }},
        {"create a file", [&] { return open(fresh.c_str(), O_WRONLY | O_CREAT, 0644); }},
        {"make a folder", [&] { return mkdir((point / "new").c_str(), 0755); }},
        {"rename a file", [&] { return rename(file.c_str(), fresh.c_str()); }},
        {"rename a folder", [&] { return rename(folder.c_str(), (point / "papers").c_str()); }},
        {"remove a file", [&] { return unlink(file.c_str()); }},
        {"remove a folder", [&] { return rmdir((point / "docs" / "guide").c_str()); }},
        {"truncate", [&] { return truncate(file.c_str(), 0); }},
        {"make a link", [&] { return symlink("readme.txt", fresh.c_str()); }},
        {"change the mode", [&] { return chmod(file.c_str(), 0666); }},
        {"change the times", [&] { return utimes(file.c_str(), nullptr); }},
    };
    for (const Case& c : cases) {
        // errno is cleared first, so an EROFS left by an earlier case cannot pass this one.
        errno = 0;
        const int result = c.call();
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(errno, EROFS) << c.what;
    }
    // After every attempt, including both truncations, the file still holds its packed text.
    EXPECT_EQ(FileText(point / "readme.txt"), "This is a sample ZUV package.\nIt holds a few nested files.\n");
}

TEST(Mount, AWalkFailureMountsNothing) {
    SKIP_WITHOUT_FUSE();
    TestDir dir;
    FixturePackage cut = PackageOf({StoredFile("a.txt", "alpha")});
    cut.entryCount = 5;  // records that run past the end of the file
    struct Case {
        std::string name;
        fs::path package;
    };
    // A file that exists but is not a package.
    WriteFileBytes(dir / "plain.txt", "not a package at all");
    const std::vector<Case> cases = {
        {"directory past the end", cut.WriteTo(dir / "cut.zuv")},
        {"not a package", dir / "plain.txt"},
        {"missing", dir / "missing.zuv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path point = dir / "mnt";
        // create_directories accepts the folder when an earlier case already made it.
        fs::create_directories(point);
        // list is run on the same file as the reference. mount must fail with its exact message,
        // exit 1, and leave the point unmounted and empty.
        const ZuvRun list = RunZuv({"list", c.package.string()});
        const ZuvRun mount = RunZuv({"mount", "-f", c.package.string(), point.string()});
        EXPECT_EQ(mount.status, 1);
        EXPECT_EQ(mount.err, list.err);
        EXPECT_NE(mount.err, "");
        EXPECT_FALSE(IsMountPoint(point));
        EXPECT_TRUE(fs::is_empty(point));
    }
}

TEST(Mount, CtrlCInTheForegroundUnmounts) {
    SKIP_WITHOUT_FUSE();
    TestDir dir;
    const fs::path point = dir / "mnt";
    fs::create_directory(point);
    Mounted mounted(ZUV_SAMPLE_PACKAGE, point);
    ASSERT_TRUE(mounted.up()) << mounted.log();
    EXPECT_FALSE(fs::is_empty(point));
    // Stop sends SIGINT and waits, so the status and the unmount are checked after the tool has
    // ended.
    const ZuvRun run = mounted.Stop(SIGINT);
    EXPECT_EQ(run.status, 0) << mounted.log();
    EXPECT_FALSE(IsMountPoint(point));
    EXPECT_TRUE(fs::is_empty(point));
}

TEST(Mount, WithoutForegroundItServesInTheBackgroundUntilUnmounted) {
    SKIP_WITHOUT_FUSE();
    TestDir dir;
    const fs::path point = dir / "mnt";
    fs::create_directory(point);
    // Without -f the command returns and the mount goes on being served. The point is checked
    // straight after the return, so the mount must be up by the time the command returns.
    const ZuvRun run = RunZuv({"mount", "-o", "cache=8", ZUV_SAMPLE_PACKAGE, point.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(IsMountPoint(point));
    // intro.txt of the sample package starts with 40 "=" characters.
    EXPECT_EQ(FileText(point / "docs" / "guide" / "intro.txt").substr(0, 40), std::string(40, '='));
    // 0 is the status from std::system, so fusermount3 must have succeeded.
    EXPECT_EQ(Unmount(point), 0);
    EXPECT_FALSE(IsMountPoint(point));
    EXPECT_TRUE(fs::is_empty(point));

    // A cache value that is not a number is refused with status 2, and nothing is mounted.
    const ZuvRun wrong = RunZuv({"mount", "-o", "cache=lots", ZUV_SAMPLE_PACKAGE, point.string()});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_FALSE(IsMountPoint(point));
}

}  // namespace
}  // namespace zuv::testing
