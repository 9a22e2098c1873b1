// What the engine never does: write through a link, unpack beside the destination, leave a temporary
// file behind, or hide why a file could not be made; and how it stops when asked.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>

#include "tests/support/unpack_fixture.h"
#include "tests/support/links.h"
#include "tests/support/system_errors.h"
#include "tests/support/file_faults.h"
#include "zuv/io/native_file_internal.h"

namespace zuv {
namespace {

using namespace unpack_fixture;

// Holds a file as a running unpack holds its temporary file: with a lock on POSIX, open without
// delete sharing on Windows. The engine's own attempt from this process is refused as well.
class HeldAsByAWriter {
public:
    // Opens the file and takes the hold at once; held() is true only if both steps worked, which
    // the caller asserts before relying on the hold.
    explicit HeldAsByAWriter(const fs::path& file) {
#ifdef _WIN32
        // Without FILE_SHARE_DELETE in the share mode, no other opener can delete or rename the
        // file while this handle is open.
        handle_ = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        held_ = handle_ != INVALID_HANDLE_VALUE;
#else
        fd_ = open(file.c_str(), O_RDONLY);
        // LOCK_EX without LOCK_NB waits until the lock is granted; the descriptor stays open, and
        // so locked, until the destructor closes it.
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
#endif
    }
    // Closing the handle or descriptor releases the hold; nothing is closed if opening failed.
    ~HeldAsByAWriter() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
#else
        if (fd_ >= 0) close(fd_);
#endif
    }
    bool held() const { return held_; }

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

// Three files at depths zero, one and two below the package folder, so a link can be planted at
// the package folder itself or at the folder "sub".
FixturePackage LinkProbe() {
    FixturePackage package;
    package.Add(StoredFile("top.txt", "top")).Add(StoredFile("sub/x", "x")).Add(StoredFile("sub/deeper/y", "y"));
    return package;
}

// Unpacks the package `file` into `out` while `held` is held as a run still writing it holds it.
void UnpackWhileHeld(const fs::path& file, const fs::path& out, const fs::path& held) {
    // The hold lasts through the whole Unpack call and ends when this function returns; a failed
    // ASSERT_TRUE returns from this void function early, which callers catch with
    // ASSERT_NO_FATAL_FAILURE.
    HeldAsByAWriter hold(held);
    ASSERT_TRUE(hold.held());
    auto directory = ReadPackageDirectory(file);
    Unpack(file, directory->Entries, directory->EntryCount, out);
}

// Each case plants a link before the run; an entry reached through it yields a "link" event
// instead of its name, the run still succeeds, and the folder the links point at must stay empty.
TEST(UnpackLinks, NothingIsWrittenThroughALinkInThePackageFolder) {
    if (!testing::SystemMakesLinks()) GTEST_SKIP() << "this system makes no symbolic links";
    struct Case {
        const char* label;
        std::function<void(Unpacked&)> plant;
        std::vector<std::string> events;
    };
    // With "sub" a link, top.txt is still written but both entries below sub are refused; with the
    // package folder a link, all three are; a dangling link is refused just like a live one.
    const Case cases[] = {
        {"a folder of the path is a link",
         [](Unpacked& r) {
             fs::create_directories(r.out / "data");
             testing::MakeLink(r.dir / "elsewhere", r.out / "data" / "sub", true);
         },
         {"0:top.txt", "1:link", "2:link"}},
        {"the package folder is a link",
         [](Unpacked& r) { testing::MakeLink(r.dir / "elsewhere", r.out / "data", true); },
         {"0:link", "1:link", "2:link"}},
        {"a dangling link on the path",
         [](Unpacked& r) {
             fs::create_directories(r.out / "data");
             testing::MakeLink(r.dir / "elsewhere" / "missing", r.out / "data" / "sub", true);
         },
         {"0:top.txt", "1:link", "2:link"}},
    };
    for (const Case& c : cases) {
        // The setup runs before the unpack and makes "elsewhere" first, so the emptiness check at
        // the end has a folder to look in.
        Unpacked run(LinkProbe(), "data.zuv", {}, [&](Unpacked& r) {
            fs::create_directory(r.dir / "elsewhere");
            c.plant(r);
        });
        EXPECT_EQ(run.failure, "(no failure)") << c.label;
        EXPECT_EQ(run.recorder.events, c.events) << c.label;
        EXPECT_TRUE(fs::is_empty(run.dir / "elsewhere")) << c.label;
    }
}

// Unlike a link inside the package folder, a destination that is itself a link is followed, so the
// files land in "real".
TEST(UnpackLinks, TheDestinationMayBeALink) {
    if (!testing::SystemMakesLinks()) GTEST_SKIP() << "this system makes no symbolic links";
    TestDir dir;
    fs::create_directory(dir / "real");
    testing::MakeLink(dir / "real", dir / "dest", true);
    const fs::path package = LinkProbe().WriteTo(dir / "data.zuv");
    auto directory = ReadPackageDirectory(package);
    Unpack(package, directory->Entries, directory->EntryCount, dir / "dest");
    EXPECT_EQ(ReadFileBytes(dir / "real/data/sub/deeper/y"), "y");
    // With an empty package folder name the files go straight into the destination, link or not.
    const fs::path bare = LinkProbe().WriteTo(dir / ".zuv");
    // The first package's directory is reused: both packages are written from LinkProbe, so their
    // entries are the same.
    Unpack(bare, directory->Entries, directory->EntryCount, dir / "dest");
    EXPECT_EQ(ReadFileBytes(dir / "real/sub/x"), "x");
}

// A link at the very path of an output file is replaced by the new file rather than followed, so
// its target keeps its old bytes.
TEST(UnpackLinks, ALinkAtTheOutputPathIsReplacedNotWrittenThrough) {
    if (!testing::SystemMakesLinks()) GTEST_SKIP() << "this system makes no symbolic links";
    Unpacked run(LinkProbe(), "data.zuv", {}, [](Unpacked& r) {
        WriteFileBytes(r.dir / "precious", "keep me");
        fs::create_directories(r.out / "data");
        testing::MakeLink(r.dir / "precious", r.out / "data" / "top.txt");
    });
    ASSERT_EQ(run.failure, "(no failure)");
    EXPECT_EQ(ReadFileBytes(run.dir / "precious"), "keep me");
    EXPECT_FALSE(fs::is_symlink(run.out / "data/top.txt"));
    EXPECT_EQ(ReadFileBytes(run.out / "data/top.txt"), "top");
}

// Each name is ".." followed by further dots or spaces before ".zuv", e.g. "....zuv" leaves "..."
// as the folder name; the run fails with the message and makes nothing, leaving only the fixture's
// in and out folders and the package.
TEST(UnpackPackageFolder, ANameThatActsAsTheParentIsRefusedBeforeAnythingIsMade) {
    for (const char* name : {"...zuv", "....zuv", ".. .zuv", ".. . .zuv"}) {
        Unpacked run(LinkProbe(), name);
        EXPECT_EQ(run.failure, std::string("The package \"") + name +
                                   "\" cannot be unpacked: its folder would lie outside the destination folder")
            << name;
        EXPECT_TRUE(fs::is_empty(run.out)) << name;
        EXPECT_EQ(Tree(run.dir.path()), (std::set<std::string>{"in/", "in/" + std::string(name), "out/"})) << name;
    }
    // "" and "." put the files straight into the destination.
    for (const char* name : {".zuv", "..zuv"}) {
        Unpacked run(LinkProbe(), name);
        EXPECT_EQ(run.failure, "(no failure)") << name;
        EXPECT_EQ(ReadFileBytes(run.out / "top.txt"), "top") << name;
    }
}

// The stop hook reads a count that the recorder adds to, so it asks to stop only once more than 3
// bytes are written: first.txt's 3 bytes do not reach it, the first piece of big.bin does.
TEST(UnpackStop, AStopRequestEndsTheRunAtTheNextPieceAndLeavesNoTrace) {
    FixturePackage package;
    // 8 MiB, so that the stop, as the check below shows, comes before big.bin is written whole.
    std::string big(8 * 1024 * 1024, 'z');
    package.Add(StoredFile("first.txt", "one")).Add(StoredFile("big.bin", big)).Add(StoredFile("last.txt", "3"));
    // Shared by the stop hook and the recorder, which adds each written count to it.
    std::uint64_t written = 0;
    UnpackOptions options;
    options.stopRequested = [&] { return written > 3; };  // once a piece of big.bin is written
    struct StopRecorder : Recorder {
        std::uint64_t* written;
        bool stopped = false;
        void BytesWritten(std::uint64_t count) override { *written += count; }
        void Stopped() override { stopped = true; }
    };
    TestDir dir;
    const fs::path file = package.WriteTo(dir / "data.zuv");
    fs::create_directories(dir / "out/data");
    // An older big.bin that must survive the stopped write, showing that partly written data never
    // takes its place.
    WriteFileBytes(dir / "out/data/big.bin", "old");
    auto directory = ReadPackageDirectory(file);
    StopRecorder recorder;
    recorder.written = &written;
    EXPECT_EQ(Unpack(file, directory->Entries, directory->EntryCount, dir / "out", &recorder, options),
              UnpackOutcome::Stopped);
    EXPECT_TRUE(recorder.stopped);
    EXPECT_LT(written, big.size());  // stopped within the entry, not at its end
    // first.txt stays, big.bin is still the old file, last.txt was never reached, and no temporary
    // file is left beside them.
    EXPECT_EQ(Tree(dir / "out"), (std::set<std::string>{"data/", "data/first.txt", "data/big.bin"}));
    EXPECT_EQ(ReadFileBytes(dir / "out/data/big.bin"), "old");
}

// The two files named ".zuv-", sixteen hex digits and ".part" are removed, in the package folder
// and in sub alike, while ".zuv-notours.part", not of that form, stays.
TEST(UnpackTemporaries, StaleOnesAreRemovedAndThoseStillHeldAreLeftAlone) {
    Unpacked run(LinkProbe(), "data.zuv", {}, [](Unpacked& r) {
        fs::create_directories(r.out / "data/sub");
        WriteFileBytes(r.out / "data/.zuv-0123456789abcdef.part", "left by a killed run");
        WriteFileBytes(r.out / "data/sub/.zuv-fedcba9876543210.part", "left by a killed run");
        WriteFileBytes(r.out / "data/.zuv-notours.part", "not a temporary name");
    });
    EXPECT_EQ(Tree(run.out / "data"), (std::set<std::string>{".zuv-notours.part", "top.txt", "sub/", "sub/x",
                                                             "sub/deeper/", "sub/deeper/y"}));

    // One that a writer still holds stays.
    TestDir dir;
    FixturePackage package = LinkProbe();
    const fs::path file = package.WriteTo(dir / "data.zuv");
    fs::create_directories(dir / "out/data");
    WriteFileBytes(dir / "out/data/.zuv-0123456789abcdef.part", "stale");
    WriteFileBytes(dir / "out/data/.zuv-00000000000000aa.part", "being written");
    WriteFileBytes(dir / "out/data/.zuv-notours.part", "not a temporary name");
    // The "aa" file is held during the whole run as a writer holds its file, so it must stay while
    // the unheld stale one beside it is removed.
    ASSERT_NO_FATAL_FAILURE(UnpackWhileHeld(file, dir / "out", dir / "out/data/.zuv-00000000000000aa.part"));
    EXPECT_EQ(Tree(dir / "out/data"), (std::set<std::string>{".zuv-00000000000000aa.part", ".zuv-notours.part",
                                                             "top.txt", "sub/", "sub/x", "sub/deeper/", "sub/deeper/y"}));
}

// Where the system lets a run make new folders under temporary names, the next run into the same
// folder removes those that a killed run left, with what they hold, and never one still held by a run.
TEST(UnpackTemporaries, StaleFoldersUnderTemporaryNamesAreRemovedAndThoseStillHeldAreLeftAlone) {
    if (!native::HidesNewFolders) GTEST_SKIP() << "new folders are made under their own names here";
    TestDir dir;
    const fs::path file = LinkProbe().WriteTo(dir / "data.zuv");
    // The stale folder holds a nested folder and a file, so removing it means removing everything
    // in it.
    fs::create_directories(dir / "out/data/.zuv-0123456789abcdef.part/left");
    WriteFileBytes(dir / "out/data/.zuv-0123456789abcdef.part/left/x", "left by a killed run");
    fs::create_directories(dir / "out/data/.zuv-00000000000000bb.part");
    WriteFileBytes(dir / "out/data/.zuv-00000000000000bb.part/y", "being written");
    // The folder itself is held, not its file y, and that alone keeps the folder and y in place.
    ASSERT_NO_FATAL_FAILURE(UnpackWhileHeld(file, dir / "out", dir / "out/data/.zuv-00000000000000bb.part"));
    EXPECT_EQ(Tree(dir / "out/data"), (std::set<std::string>{".zuv-00000000000000bb.part/", ".zuv-00000000000000bb.part/y",
                                                             "top.txt", "sub/", "sub/x", "sub/deeper/", "sub/deeper/y"}));
}

// A folder that the run makes shows under its name only once the run ends, complete; where another
// run has made a folder of that name meanwhile, the two end up as one.
TEST(UnpackTemporaries, ANewFolderShowsWhenTheRunEndsAndJoinsOneMadeMeanwhile) {
    // When entry "a" is reported written, notes whether its path already shows, then makes
    // "sub/theirs" and "sub/other" in the package folder as another run would.
    struct MakesTheFolderMeanwhile : Recorder {
        fs::path folder;
        std::vector<bool> shownWhileWritten;
        void EntryWritten(std::int32_t, const PackageEntry&, const fs::path& written) override {
            if (written.filename() != "a") return;
            shownWhileWritten.push_back(fs::exists(written));
            fs::create_directories(folder / "sub/theirs");
            WriteFileBytes(folder / "sub/other", "made by another run");
        }
    };
    FixturePackage package;
    package.Add(StoredFile("top.txt", "top")).Add(StoredFile("sub/x/a", "a")).Add(StoredFile("sub/other", "ours"));
    // Runs with one thread and with four, so the outcome is checked both ways.
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        TestDir dir;
        const fs::path file = package.WriteTo(dir / "data.zuv");
        fs::create_directories(dir / "out/data");
        auto directory = ReadPackageDirectory(file);
        MakesTheFolderMeanwhile observer;
        observer.folder = dir / "out/data";
        UnpackOptions options;
        options.threads = threads;
        EXPECT_EQ(Unpack(file, directory->Entries, directory->EntryCount, dir / "out", &observer, options),
                  UnpackOutcome::Completed);
        // Only where new folders are made under temporary names is "a" sure not to show yet when
        // reported; elsewhere it may already exist.
        if (native::HidesNewFolders) {
            EXPECT_EQ(observer.shownWhileWritten, std::vector<bool>{false});
        }
        // The run's own file replaces the other's, as a later writer's does.
        EXPECT_EQ(Tree(dir / "out/data"),
                  (std::set<std::string>{"top.txt", "sub/", "sub/x/", "sub/x/a", "sub/other", "sub/theirs/"}));
        // "theirs" stays beside "x", so the two "sub" folders end up merged, while "other" holds
        // this run's content.
        EXPECT_EQ(ReadFileBytes(dir / "out/data/sub/other"), "ours");
    }
}

// A name exactly of temporary form is skipped with TemporaryName in both modes, as such a file
// would be removed by the sweep of stale temporaries; the same name with ".txt" after it is
// ordinary and is written.
TEST(UnpackTemporaries, AStoredFileUnderATemporaryNameIsSkipped) {
    FixturePackage package = PackageOf({StoredFile("d/.zuv-0123456789abcdef.part", "would be swept"),
                                        StoredFile("d/.zuv-0123456789abcdef.part.txt", "kept")});
    struct Reasons : Recorder {
        std::vector<SkipReason> reasons;
        void EntrySkipped(std::int32_t, const PackageEntry&, SkipReason reason) override { reasons.push_back(reason); }
    };
    for (UnpackMode mode : {UnpackMode::Write, UnpackMode::Check}) {
        TestDir dir;
        const fs::path file = package.WriteTo(dir / "pkg.zuv");
        auto directory = ReadPackageDirectory(file);
        Reasons reasons;
        UnpackOptions options;
        options.mode = mode;
        Unpack(file, directory->Entries, directory->EntryCount, dir / "out", &reasons, options);
        EXPECT_EQ(reasons.reasons, std::vector<SkipReason>{SkipReason::TemporaryName});
        // Also 1 in Check mode, which counts what Write would write.
        EXPECT_EQ(reasons.filesWritten, 1);
    }
}

// The failure of unpacking the probe package from dir into dir/out.
std::optional<Error> FailureOfProbe(const TestDir& dir) {
    // Returns the thrown Error itself rather than its text, so a test can read both what() and
    // detail().
    const fs::path file = LinkProbe().WriteTo(dir / "data.zuv");
    auto directory = ReadPackageDirectory(file);
    try {
        Unpack(file, directory->Entries, directory->EntryCount, dir / "out");
    } catch (const Error& failure) {
        return failure;
    }
    return std::nullopt;
}

// Making "data" is denied; what() names the file that then cannot be created, with the not-found
// error that follows, while detail() names the folder and the denial that caused it.
TEST(UnpackFailureCause, AFolderThatCannotBeMadeIsNamedInTheDetail) {
    testing::InjectedFaults faults([](testing::FileCall call, const fs::path& path) {
        // Returning 0 lets every other file call go through untouched.
        return call == testing::FileCall::MakeFolder && path.filename() == "data" ? testing::os_error::AccessDenied : 0;
    });
    TestDir dir;
    const std::optional<Error> failure = FailureOfProbe(dir);
    ASSERT_TRUE(failure);
    EXPECT_EQ(std::string(failure->what()),
              "Cannot create file \"" + ShownPath(dir / "out/data/top.txt") + "\". " + SystemErrorText(testing::os_error::PathNotFound));
    EXPECT_EQ(failure->detail(),
              "cannot make the folder \"" + ShownPath(dir / "out/data") + "\": " + SystemErrorText(testing::os_error::AccessDenied));
}

// Every output write fails with disk full: what() is the general write error, detail() names the
// file and the reason, and only the package folder is left, without top.txt or a temporary file.
TEST(UnpackFailureCause, AWriteFailureNamesTheFileAndTheReason) {
    testing::InjectedFaults faults(
        [](testing::FileCall call, const fs::path&) { return call == testing::FileCall::WriteOutput ? testing::os_error::DiskFull : 0; });
    TestDir dir;
    const std::optional<Error> failure = FailureOfProbe(dir);
    ASSERT_TRUE(failure);
    EXPECT_EQ(std::string(failure->what()), "Stream write error");
    EXPECT_EQ(failure->detail(), "\"" + ShownPath(dir / "out/data/top.txt") + "\": " + SystemErrorText(testing::os_error::DiskFull));
    EXPECT_EQ(Tree(dir / "out"), (std::set<std::string>{"data/"}));
}

}  // namespace
}  // namespace zuv
