// Several threads end a run exactly as one does: the same observer calls in the same order, the same
// failure, and the same tree, with nothing of the entries after a failure and no temporary file left.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"
#include "zuv/common/errors.h"
#include "zuv/unpack/unpack.h"

namespace zuv {
namespace {

namespace fs = std::filesystem;
using testing::EmptyFile;
using testing::FixtureEntry;
using testing::FixturePackage;
using testing::ReadFileBytes;
using testing::StoredFile;
using testing::TestDir;
using testing::WriteFileBytes;

// Every call but BytesWritten, whose pieces differ with the threads; their sum is kept.
class Log : public UnpackObserver {
public:
    // The root is the folder given to Unpack as destination, so written paths and failure texts
    // are told relative to it and match between runs made in different folders.
    explicit Log(fs::path root) : root_(std::move(root)) {}

    void EntryStarting(std::int32_t index, const PackageEntry&) override { Add("start " + std::to_string(index)); }
    // Only the sum is kept, since threads cut the output into pieces of differing sizes.
    void BytesWritten(std::uint64_t count) override { bytes += count; }
    void EntrySkipped(std::int32_t index, const PackageEntry&, SkipReason reason) override {
        Add("skip " + std::to_string(index) + " " + SkipReasonText(reason));
    }
    void EntryWritten(std::int32_t index, const PackageEntry&, const fs::path& file) override {
        // A file at root/pkg/f0/sub1/n3 is logged as "pkg/f0/sub1/n3"; the UTF-8 bytes are copied
        // into a std::string as they stand.
        const std::u8string below = file.lexically_relative(root_).generic_u8string();
        Add("written " + std::to_string(index) + " " + std::string(below.begin(), below.end()));
    }
    void EntryFailed(std::int32_t index, const PackageEntry&, const Error& failure) override {
        Add("failed " + std::to_string(index) + " " + Relative(failure.what()));
    }
    void Stopped() override { Add("stopped"); }

    // Replaces each occurrence of the root's path with "<dest>", searching again from the start
    // after each replacement, so failure texts from runs in "one" and "many2" read the same.
    std::string Relative(std::string text) const {
        const std::string root = root_.string();
        for (std::size_t at; (at = text.find(root)) != std::string::npos;) text.replace(at, root.size(), "<dest>");
        return text;
    }
    void Add(std::string line) { lines.push_back(std::move(line)); }

    std::vector<std::string> lines;
    std::uint64_t bytes = 0;

private:
    fs::path root_;
};

// A run's whole account: its log, its end, and the tree it left (with each file's content).
struct Account {
    std::vector<std::string> log;
    std::uint64_t bytes = 0;
    std::string end;
    std::vector<std::string> tree;
};

// Each run gets its own root: it writes the package there, plants files, reads the directory and
// unpacks into root/out with only the thread count changed. The end is "completed", "stopped" or
// the failure text with the root replaced.
Account RunWith(unsigned threads, const FixturePackage& package, const fs::path& root, UnpackOptions options,
                const std::function<void(const fs::path&)>& plant) {
    fs::create_directories(root);
    const fs::path file = package.WriteTo(root / "pkg.zuv");
    // Planting happens before the directory is read and before Unpack, so the run meets the
    // planted files as already there.
    if (plant) plant(root / "out" / "pkg");
    const auto directory = ReadPackageDirectory(file);
    Log log(root / "out");
    // The options are taken by value, so setting threads here leaves the caller's copy for the
    // next run unchanged.
    options.threads = threads;
    Account account;
    try {
        account.end = Unpack(file, directory->Entries, directory->EntryCount, root / "out", &log, options) ==
                              UnpackOutcome::Completed
                          ? "completed"
                          : "stopped";
    } catch (const Error& failure) {
        // A thrown Error ends the run; its text becomes the end, so a failure must be the same
        // failure with any thread count.
        account.end = log.Relative(failure.what());
    }
    account.log = log.lines;
    account.bytes = log.bytes;
    // The tree is listed after every end, failure and stop included, so a leftover temporary file
    // or any output of an entry after a failure makes trees differ. A folder shows as "key/", a
    // file as "key = content".
    for (const testing::TreeItem& item : testing::ListTree(root / "out")) {
        account.tree.push_back(item.key + (item.folder ? "/" : " = " + ReadFileBytes(item.path)));
    }
    return account;
}

FixtureEntry Damaged(std::string name) {
    FixtureEntry entry = StoredFile(std::move(name), "this will not survive");
    // Changes the stored bytes at the middle and at the end; the cases use such an entry as the
    // failing one.
    entry.stored[entry.stored.size() / 2] ^= 0x55;
    entry.stored.back() ^= 0x01;
    return entry;
}

// A content of `size` bytes that takes several pieces of output.
std::string Big(std::size_t size, char seed) {
    std::string content(size, '\0');
    // Multiplying by 7919 and reducing modulo 251 varies the bytes: at i = 1 the byte is seed +
    // 138, wrapping in char.
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(seed + (i * 7919 % 251));
    return content;
}

// Twelve files over a few folders, with a big one and empty ones, and `bad` (if any) at `badAt`.
FixturePackage Mixed(int badAt) {
    FixturePackage package;
    for (int i = 0; i < 12; ++i) {
        // For i = 7 the name is "f1/sub1/n7"; the three folders and two subfolders spread the
        // twelve entries.
        const std::string name = "f" + std::to_string(i % 3) + "/sub" + std::to_string(i % 2) + "/n" + std::to_string(i);
        // The damaged entry wins over the other branches; with badAt = -1 none is damaged. Entry 4
        // holds 3 MiB, and entries 3 and 8 are empty.
        if (i == badAt) {
            package.Add(Damaged(name));
        } else if (i == 4) {
            package.Add(StoredFile(name, Big(3 << 20, 'a')));
        } else if (i % 5 == 3) {
            package.Add(EmptyFile(name));
        } else {
            package.Add(StoredFile(name, "content of " + name));
        }
    }
    return package;
}

struct Case {
    const char* name;
    std::function<FixturePackage()> package;
    bool goOn;
    bool keepExisting;
    std::function<void(const fs::path&)> plant;
};

Case Of(const char* name, std::function<FixturePackage()> package, bool goOn = false, bool keepExisting = false,
        std::function<void(const fs::path&)> plant = {}) {
    return {name, std::move(package), goOn, keepExisting, std::move(plant)};
}

// Lets the test framework print a case by its name rather than by its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class UnpackThreads : public ::testing::TestWithParam<Case> {};

// The one-thread run is the reference; runs with 2 and 4 threads must match its end, log and tree.
// Byte counts are compared only when the reference completed, so a run ended by a failure or stop
// is held to its log and tree alone.
TEST_P(UnpackThreads, EndAsOneThreadDoes) {
    const Case& c = GetParam();
    TestDir dir;
    UnpackOptions options;
    options.continueAfterFailure = c.goOn;
    options.keepExisting = c.keepExisting;
    const FixturePackage package = c.package();
    // Each run works in its own subfolder of dir, so no run sees another's files.
    const Account one = RunWith(1, package, dir / "one", options, c.plant);
    for (const unsigned threads : {2u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Account many = RunWith(threads, package, dir / ("many" + std::to_string(threads)), options, c.plant);
        EXPECT_EQ(many.end, one.end);
        EXPECT_EQ(many.log, one.log);
        EXPECT_EQ(many.tree, one.tree);
        if (one.end == "completed") {
            EXPECT_EQ(many.bytes, one.bytes);
        }
    }
}

// Mixed(6) appears twice, once stopping at the failure and once going on past it.
const Case Cases[] = {
    Of("all_good", [] { return Mixed(-1); }),
    Of("bad_first", [] { return Mixed(0); }),
    Of("bad_in_the_middle", [] { return Mixed(6); }),
    Of("bad_last", [] { return Mixed(11); }),
    Of("bad_in_the_middle_going_on", [] { return Mixed(6); }, true),
    Of("file_then_a_folder_of_its_name",
     [] { return testing::PackageOf({StoredFile("a", "file a"), StoredFile("a/b", "below a"), StoredFile("c", "c")}); }),
    Of("folder_then_a_file_of_its_name_going_on",
     [] { return testing::PackageOf({StoredFile("a/b", "below a"), StoredFile("a", "file a"), StoredFile("c", "c")}); },
     true),
    Of("the_same_name_twice_kept",
     [] { return testing::PackageOf({StoredFile("x", "first"), StoredFile("y", "y"), StoredFile("x", "second")}); },
     false, true),
    // Workers put new files at their paths ahead of their turn: a later entry of the same name must not
    // end up under an earlier one.
    Of("the_same_name_twice_replaced",
     [] { return testing::PackageOf({StoredFile("x", "first"), StoredFile("y", "y"), StoredFile("x", "second")}); }),
    Of("a_planted_file_blocks_a_folder",
     [] { return testing::PackageOf({StoredFile("ok", "ok"), StoredFile("blocked/x", "x"), StoredFile("late/z", "z")}); },
     false, false,
     [](const fs::path& packageFolder) {
         // A file named "blocked" stands where the entry "blocked/x" needs a folder.
         fs::create_directories(packageFolder);
         WriteFileBytes(packageFolder / "blocked", "a file where a folder must go");
     }),
    Of("old_files_kept_and_replaced",
     [] { return Mixed(9); }, false, true,
     [](const fs::path& packageFolder) {
         // f1/sub1/n1 is the path of Mixed's entry 1, so with keepExisting the run meets an
         // existing file; both planted files show in every tree, so each thread count must leave
         // or replace them alike.
         fs::create_directories(packageFolder / "f1/sub1");
         WriteFileBytes(packageFolder / "f1/sub1/n1", "old n1");
         WriteFileBytes(packageFolder / "f1/sub1/n10", "old n10, after the failure");
     }),
};

INSTANTIATE_TEST_SUITE_P(Cases, UnpackThreads, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(UnpackThreadsStop, AStopEndsTheRunWithEveryEntryBeforeItCompleteAndNoTemporaryFileLeft) {
    TestDir dir;
    FixturePackage package = Mixed(-1);
    // Twenty 1 MiB entries follow Mixed's twelve, 32 in all, so the stop falls within the run.
    for (int i = 0; i < 20; ++i) package.Add(StoredFile("more/m" + std::to_string(i), Big(1 << 20, 'm')));
    const fs::path file = package.WriteTo(dir / "pkg.zuv");
    const auto directory = ReadPackageDirectory(file);
    UnpackOptions options;
    options.threads = 4;
    int asked = 0;
    // The callback answers true from its 41st call on.
    options.stopRequested = [&asked] { return ++asked > 40; };
    Log log(dir / "out");
    EXPECT_EQ(Unpack(file, directory->Entries, directory->EntryCount, dir / "out", &log, options),
              UnpackOutcome::Stopped);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "stopped");
    // Every entry told as written is complete; nothing else stands in the tree.
    std::set<std::string> written;
    for (const std::string& line : log.lines) {
        // rfind at 0 tests the prefix; skipping past " pkg/" (5 characters) turns "written 3
        // pkg/f0/sub1/n3" into "f0/sub1/n3".
        if (line.rfind("written ", 0) == 0) written.insert(line.substr(line.find(" pkg/") + 5));
    }
    // A partial file or temporary file not logged as written makes the sets differ, as does a
    // logged file missing from the tree.
    EXPECT_EQ(testing::FilesBelow(dir / "out" / "pkg"), written);
}

}  // namespace
}  // namespace zuv

namespace zuv {
namespace {

// While a large file is written on another thread, the run's thread tells the observer that it waits,
// and tells it of the large file first: a face hears of the file being written, on time.
TEST(UnpackThreads, TheObserverHearsOfALargeFileAndOfTheWaitWhileItIsWritten) {
    TestDir dir;
    FixturePackage package;
    package.Add(StoredFile("small.txt", "small")).Add(StoredFile("large.bin", std::string(64u << 20, 'L')));
    package.Add(StoredFile("last.txt", "last"));
    const fs::path file = package.WriteTo(dir / "pkg.zuv");
    const auto directory = ReadPackageDirectory(file);

    struct Waits : UnpackObserver {
        std::int32_t started = -1;
        std::vector<std::int32_t> waitedDuring;  // the entry started last, at each wait
        void EntryStarting(std::int32_t index, const PackageEntry&) override { started = index; }
        // Records which entry had started last when each wait was told.
        void StillWaiting() override { waitedDuring.push_back(started); }
    } waits;
    UnpackOptions options;
    options.threads = 4;
    EXPECT_EQ(Unpack(file, directory->Entries, directory->EntryCount, dir / "out", &waits, options),
              UnpackOutcome::Completed);
    ASSERT_FALSE(waits.waitedDuring.empty());
    // The last wait must fall after entry 1 started and before entry 2 started.
    EXPECT_EQ(waits.waitedDuring.back(), 1) << "the waits during the large file come after it has started";
    // 64u << 20 is 67,108,864 bytes, the full content of the large entry.
    EXPECT_EQ(fs::file_size(dir / "out" / "pkg" / "large.bin"), 64u << 20);
}

}  // namespace
}  // namespace zuv
