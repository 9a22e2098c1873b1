// The mount's open files, without FUSE: reads from several threads at once, through a file and at
// random, give the file's bytes; a failure comes at the read that reaches it and is reported once.
#include <gtest/gtest.h>

#include <mutex>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mount/entry_files.h"
#include "tests/support/damaged_stream.h"
#include "tests/support/stored_content.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"

namespace zuv::mount {
namespace {

using testing::MakeContent;
using testing::PackageOf;
using testing::Stored;
using testing::StoredFile;
using testing::TestDir;

std::string ReadAt(EntryFiles::Handle& handle, std::uint64_t offset, std::size_t count) {
    std::string out(count, '\0');
    out.resize(handle.Read(offset, std::as_writable_bytes(std::span(out))));
    return out;
}

struct Files {
    explicit Files(const std::filesystem::path& package)
        : table(*ReadPackageTable(package)),
          files(InputFile::OpenForStream(package), table.Entries, 64u << 20,
                [this](std::uint32_t entry, const Error& failure) {
                    std::lock_guard guard(lock);
                    reports.push_back(std::to_string(entry) + ": " + failure.what());
                }) {}
    PackageTable table;
    std::mutex lock;
    std::vector<std::string> reports;
    EntryFiles files;
};

TEST(EntryFiles, ReadsThroughAndAtRandomFromSeveralThreadsGiveTheFileBytes) {
    TestDir dir;
    const std::string content = MakeContent(24u << 20, 11);
    Files opened(PackageOf({StoredFile("small.txt", "hello"), Stored("big.bin", content)}).WriteTo(dir / "p.zuv"));
    const auto handle = opened.files.Open(1);

    // Alone first: through the file, then on either side of the stream's place, just behind it and
    // ahead of it, and across the end.
    std::string through;
    for (std::uint64_t at = 0; at < (6u << 20); at += 128 * 1024) through += ReadAt(*handle, at, 128 * 1024);
    EXPECT_TRUE(through == content.substr(0, 6u << 20));
    for (const std::uint64_t at : std::vector<std::uint64_t>{(6u << 20) - 300000, (7u << 20) + 12345, 5u << 20, 100}) {
        EXPECT_TRUE(ReadAt(*handle, at, 200000) == content.substr(at, 200000)) << at;
    }
    EXPECT_EQ(ReadAt(*handle, content.size() - 10, 100), content.substr(content.size() - 10));
    EXPECT_EQ(ReadAt(*handle, content.size(), 100), "");

    // Then four threads on the one handle: two read through from different places, in pieces of
    // different sizes, so that the stream starts anew again and again; two read at random.
    std::vector<int> wrong(4, 0);
    const auto readThrough = [&](int thread, std::uint64_t from, std::size_t piece) {
        for (std::uint64_t at = from; at < content.size(); at += piece) {
            if (ReadAt(*handle, at, piece) != content.substr(at, piece)) ++wrong[thread];
        }
    };
    const auto readAtRandom = [&](int thread) {
        std::mt19937 random(static_cast<unsigned>(thread));
        for (int i = 0; i < 150; ++i) {
            const std::uint64_t offset = random() % content.size();
            const std::size_t count = 1 + random() % 300000;
            if (ReadAt(*handle, offset, count) != content.substr(offset, count)) ++wrong[thread];
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(readThrough, 0, 0, 128 * 1024);
    threads.emplace_back(readThrough, 1, (12u << 20) + 333, 100000);
    threads.emplace_back(readAtRandom, 2);
    threads.emplace_back(readAtRandom, 3);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_TRUE(opened.reports.empty());
}

TEST(EntryFiles, AReadThroughADamagedFileGivesTheBytesBeforeThenTheFailureReportedOnce) {
    TestDir dir;
    const std::string content = MakeContent(9u << 20, 12);  // large enough to be streamed
    testing::FixtureEntry damaged = Stored("bad.bin", content);
    damaged.stored = testing::StreamDamagedInTheMiddle(content);
    Files opened(PackageOf({damaged}).WriteTo(dir / "p.zuv"));

    for (int pass = 0; pass < 2; ++pass) {
        const auto handle = opened.files.Open(0);
        std::string read;
        std::string failure;
        try {
            for (std::uint64_t at = 0; at < content.size(); at += 65536) read += ReadAt(*handle, at, 65536);
        } catch (const Error& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, "Error");
        EXPECT_GT(read.size(), 0u);
        EXPECT_LE(read.size(), content.size() / 2);
        EXPECT_TRUE(read == content.substr(0, read.size()));
        // The bytes before the damage still read, from the same handle.
        EXPECT_TRUE(ReadAt(*handle, 1000, 100000) == content.substr(1000, 100000));
    }
    EXPECT_EQ(opened.reports, std::vector<std::string>{"0: Error"});
}

}  // namespace
}  // namespace zuv::mount
