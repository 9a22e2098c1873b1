// What the engine tests of an unpack share: a run into a fresh folder, an observer that records what it
// hears, and the tree a run leaves.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/failure_of.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"
#include "zuv/unpack/unpack.h"

namespace zuv::unpack_fixture {

namespace fs = std::filesystem;
using testing::EmptyFile;
using testing::FailureOf;
using testing::FixtureEntry;
using testing::FixturePackage;
using testing::PackageOf;
using testing::WithNameLength;
using testing::ReadFileBytes;
using testing::StoredFile;
using testing::TestDir;
using testing::ShownPath;
using testing::WriteFileBytes;

// Every path below `root`, relative, with "/" after folders.
inline std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> tree;
    // Keys come back relative from ListTree; a folder gets a trailing "/", so a folder "maps" and
    // a file "maps" stay distinct entries of the set.
    for (const testing::TreeItem& item : testing::ListTree(root)) tree.insert(item.key + (item.folder ? "/" : ""));
    return tree;
}

// Records observer calls in arrival order: events holds "index:name" for each start and
// "index:reason" for each skip, bytes sums every BytesWritten count, and filesWritten counts
// EntryWritten calls.
struct Recorder : UnpackObserver {
    std::vector<std::string> events;
    std::uint64_t bytes = 0;
    fs::path packageFolder;
    int filesWritten = 0;
    void PackageFolderReady(const fs::path& folder) override { packageFolder = folder; }
    void EntryWritten(std::int32_t, const PackageEntry&, const fs::path&) override { ++filesWritten; }
    void EntryStarting(std::int32_t index, const PackageEntry& entry) override {
        events.push_back(std::to_string(index) + ":" + entry.Name);
    }
    void BytesWritten(std::uint64_t count) override { bytes += count; }
    void EntrySkipped(std::int32_t index, const PackageEntry&, SkipReason reason) override {
        // Any skip reason other than UnsafeName or Link is recorded as ":kept".
        events.push_back(std::to_string(index) + (reason == SkipReason::UnsafeName ? ":unsafe"
                                                  : reason == SkipReason::Link     ? ":link"
                                                                                   : ":kept"));
    }
};

// Writes the package into dir/in/<name>, walks it, and unpacks it into dir/out.
struct Unpacked {
    TestDir dir;
    fs::path package;
    fs::path out;
    Recorder recorder;
    // If Unpack throws, this assignment never happens and outcome keeps Completed, so a thrown
    // failure shows only in failure.
    UnpackOutcome outcome = UnpackOutcome::Completed;
    std::string failure = "(no failure)";

    Unpacked(const FixturePackage& fixture, const std::string& name = "data.zuv", UnpackOptions options = {},
             std::function<void(Unpacked&)> before = {}) {
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        package = fixture.WriteTo(dir / "in" / name);
        out = dir / "out";
        // Runs after the package file exists and before its directory is read, so a test can alter
        // the package or the out folder on disk ahead of the walk.
        if (before) before(*this);
        auto directory = ReadPackageDirectory(package);
        failure = FailureOf([&] {
            // The recorder is passed by address, so the events it gathers stay readable on this
            // object after construction.
            outcome = Unpack(package, directory->Entries, directory->EntryCount, out, &recorder, options);
        });
    }
};

}  // namespace zuv::unpack_fixture
