// The mount's open files, without FUSE: reads from several threads at once, through a file and at
// random, give the file's bytes; a failure comes at the read that reaches it and is reported once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

// One stored file of the pool.
struct FileOf {
    EntryFiles& files;
    std::uint32_t entry;
};

std::string ReadAt(FileOf file, std::uint64_t offset, std::size_t count) {
    std::string out(count, '\0');
    out.resize(file.files.Read(file.entry, offset, std::as_writable_bytes(std::span(out))));
    return out;
}

struct Files {
    explicit Files(const std::filesystem::path& package, std::size_t cacheBytes = 64u << 20, unsigned threads = 4)
        : table(*ReadPackageTable(package)),
          files(InputFile::OpenForStream(package), table.Entries, cacheBytes, threads,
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
    const FileOf file{opened.files, 1};

    // Alone first: through the file, then on either side of the stream's place, just behind it and
    // ahead of it, and across the end.
    std::string through;
    for (std::uint64_t at = 0; at < (6u << 20); at += 128 * 1024) through += ReadAt(file, at, 128 * 1024);
    EXPECT_TRUE(through == content.substr(0, 6u << 20));
    for (const std::uint64_t at : std::vector<std::uint64_t>{(6u << 20) - 300000, (7u << 20) + 12345, 5u << 20, 100}) {
        EXPECT_TRUE(ReadAt(file, at, 200000) == content.substr(at, 200000)) << at;
    }
    EXPECT_EQ(ReadAt(file, content.size() - 10, 100), content.substr(content.size() - 10));
    EXPECT_EQ(ReadAt(file, content.size(), 100), "");

    // Then four threads on the one file: two read through from different places, in pieces of
    // different sizes, so that the stream starts anew again and again; two read at random.
    std::vector<int> wrong(4, 0);
    const auto readThrough = [&](int thread, std::uint64_t from, std::size_t piece) {
        for (std::uint64_t at = from; at < content.size(); at += piece) {
            if (ReadAt(file, at, piece) != content.substr(at, piece)) ++wrong[thread];
        }
    };
    const auto readAtRandom = [&](int thread) {
        std::mt19937 random(static_cast<unsigned>(thread));
        for (int i = 0; i < 150; ++i) {
            const std::uint64_t offset = random() % content.size();
            const std::size_t count = 1 + random() % 300000;
            if (ReadAt(file, offset, count) != content.substr(offset, count)) ++wrong[thread];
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

// More files than readers, read through at once from more threads than readers: each read waits for a
// reader or takes the one used least recently, and every file gives its own bytes.
TEST(EntryFiles, FilesThatOutnumberThePoolTakeTurnsOnItsReaders) {
    TestDir dir;
    std::vector<std::string> contents;
    std::vector<testing::FixtureEntry> entries;
    for (unsigned i = 0; i < 6; ++i) {
        contents.push_back(MakeContent((9u << 20) + i * 7777, 30 + i));
        entries.push_back(Stored("f" + std::to_string(i), contents.back()));
    }
    const std::filesystem::path package = PackageOf(entries).WriteTo(dir / "p.zuv");
    struct Case {
        std::size_t cacheBytes;
        unsigned threads;
        std::size_t readers;
    };
    // The readers stay within half the cache and -j, and there is always one.
    for (const Case c : {Case{0, 4, 1}, Case{8u << 20, 4, 3}, Case{64u << 20, 2, 2}}) {
        SCOPED_TRACE(c.cacheBytes);
        Files opened(package, c.cacheBytes, c.threads);
        EXPECT_EQ(opened.files.readerLimit(), c.readers);
        EXPECT_LE(opened.files.readerLimit() * EntryFiles::ReaderBytes(), std::max<std::size_t>(c.cacheBytes / 2, EntryFiles::ReaderBytes()));
        std::vector<FileOf> files;
        for (std::uint32_t i = 0; i < contents.size(); ++i) files.push_back({opened.files, i});
        std::vector<int> wrong(contents.size(), 0);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            threads.emplace_back([&, i] {
                const std::string& content = contents[i];
                for (std::uint64_t at = 0; at < content.size(); at += 300000) {
                    if (ReadAt(files[i], at, 300000) != content.substr(at, 300000)) ++wrong[i];
                }
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(wrong, std::vector<int>(contents.size(), 0));
        EXPECT_TRUE(ReadAt(files[1], 5u << 20, 1000) == contents[1].substr(5u << 20, 1000));
        EXPECT_TRUE(opened.reports.empty());
    }
}

TEST(EntryFiles, AReadThroughADamagedFileGivesTheBytesBeforeThenTheFailureReportedOnce) {
    TestDir dir;
    const std::string content = MakeContent(9u << 20, 12);  // large enough to be streamed
    testing::FixtureEntry damaged = Stored("bad.bin", content);
    damaged.stored = testing::StreamDamagedInTheMiddle(content);
    Files opened(PackageOf({damaged}).WriteTo(dir / "p.zuv"));

    for (int pass = 0; pass < 2; ++pass) {
        const FileOf file{opened.files, 0};
        std::string read;
        std::string failure;
        try {
            for (std::uint64_t at = 0; at < content.size(); at += 65536) read += ReadAt(file, at, 65536);
        } catch (const Error& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, "Error");
        EXPECT_GT(read.size(), 0u);
        EXPECT_LE(read.size(), content.size() / 2);
        EXPECT_TRUE(read == content.substr(0, read.size()));
        // The bytes before the damage still read, from the same file.
        EXPECT_TRUE(ReadAt(file, 1000, 100000) == content.substr(1000, 100000));
    }
    EXPECT_EQ(opened.reports, std::vector<std::string>{"0: Error"});
}

}  // namespace
}  // namespace zuv::mount
