// Reading stored files at any offset: the bytes and failures are those of unpacking, from any point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "tests/support/damaged_stream.h"
#include "tests/support/stored_content.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/access_points_internal.h"
#include "zuv/read/directory_walk.h"
#include "zuv/read/entry_data_internal.h"

namespace zuv {
namespace {

using testing::FixtureEntry;
using testing::MakeContent;
using testing::Stored;
using testing::PackageOf;
using testing::StoredFile;
using testing::TestDir;

struct Opened {
    PackageTable table;
    InputFile package;
};

Opened Open(const std::filesystem::path& path) {
    std::optional<PackageTable> table = ReadPackageTable(path);
    EXPECT_TRUE(table);
    return {std::move(*table), InputFile::OpenForStream(path)};
}

// What unpacking makes of the entry: its bytes up to the failure, and the failure's text ("" for none).
std::pair<std::string, std::string> Unpacked(const InputFile& package, const EntryRow& entry) {
    std::string bytes;
    try {
        if (entry.HasData()) {
            InflateEntry(package, entry.ToEntry(), [&](std::span<const std::byte> piece) {
                bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
                return true;
            });
        }
    } catch (const Error& failure) {
        return {bytes, failure.what()};
    }
    return {bytes, ""};
}

std::string ReadAt(EntryReader& reader, std::uint64_t offset, std::size_t count) {
    std::string out(count, '\0');
    out.resize(reader.Read(offset, std::as_writable_bytes(std::span(out))));
    return out;
}

TEST(AccessPoints, RandomReadsAcrossPointsGiveTheFileBytes) {
    TestDir dir;
    const std::string content = MakeContent(64u << 20, 1);
    const auto path = PackageOf({StoredFile("small.txt", "hello"), Stored("big.bin", content)}).WriteTo(dir / "p.zuv");
    Opened opened = Open(path);
    AccessPointCache cache(64u << 20);
    EntryReader reader(opened.package, 1, opened.table.Entries[1], cache);
    ASSERT_EQ(reader.size(), content.size());

    // Before any point exists, a read far in inflates from the start.
    EXPECT_EQ(ReadAt(reader, 40u << 20, 4096), content.substr(40u << 20, 4096));
    std::string all;
    for (std::uint64_t at = 0; at < content.size(); at += 128 * 1024) all += ReadAt(reader, at, 128 * 1024);
    EXPECT_TRUE(all == content);
    EXPECT_EQ(cache.pointCount(), 63u);  // one per MiB, none at the start or the end

    // Reads on either side of and across points, backwards and forwards, large and small.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::uint64_t offset = random() % content.size();
        if (i % 3 == 0) {  // just before a point, so that the read crosses it
            offset = std::max<std::uint64_t>(offset & ~((std::uint64_t{1} << 20) - 1), 64) - (random() % 64);
        }
        const std::size_t count = 1 + random() % (i % 10 == 0 ? (3u << 20) : 8192u);
        const std::string got = ReadAt(reader, offset, count);
        ASSERT_TRUE(got == content.substr(offset, count)) << "offset " << offset << " count " << count;
    }
    EXPECT_EQ(ReadAt(reader, content.size() - 10, 100), content.substr(content.size() - 10));
    EXPECT_EQ(ReadAt(reader, content.size(), 100), "");

    // Another reader of the same entry starts from the points the first one left.
    EntryReader second(opened.package, 1, opened.table.Entries[1], cache);
    EXPECT_EQ(ReadAt(second, 63u << 20, 5000), content.substr(63u << 20, 5000));
    EntryReader small(opened.package, 0, opened.table.Entries[0], cache);
    EXPECT_EQ(ReadAt(small, 1, 100), "ello");
}

TEST(AccessPoints, TheCacheStaysWithinItsBound) {
    TestDir dir;
    const std::string content = MakeContent(24u << 20, 2);
    const auto path = PackageOf({Stored("a.bin", content), Stored("b.bin", content)}).WriteTo(dir / "p.zuv");
    Opened opened = Open(path);
    AccessPointCache cache(400 * 1024);  // room for a few points only
    for (std::uint32_t entry = 0; entry < 2; ++entry) {
        EntryReader reader(opened.package, entry, opened.table.Entries[entry], cache);
        for (std::uint64_t at = 0; at < content.size(); at += 1u << 20) ReadAt(reader, at, 1u << 20);
        EXPECT_GT(cache.pointCount(), 0u);
        EXPECT_LT(cache.pointCount(), 23u);
        EXPECT_LE(cache.memoryBytes(), cache.capacity());
        // The points kept are the latest ones, and still right.
        EXPECT_EQ(ReadAt(reader, (23u << 20) + 77, 3000), content.substr((23u << 20) + 77, 3000));
    }
    AccessPointCache none(0);
    EntryReader reader(opened.package, 0, opened.table.Entries[0], none);
    EXPECT_EQ(ReadAt(reader, 20u << 20, 100), content.substr(20u << 20, 100));
    EXPECT_EQ(none.pointCount(), 0u);
}

// Points are spread for the cache: every point of a file read through is kept, however small the cache,
// and the first ones serve reads after the last were made. Spread over the whole file, never closer
// than the least spacing.
TEST(AccessPoints, AFileReadThroughKeepsAllItsPointsInTheCacheTheyWereSpreadFor) {
    TestDir dir;
    const std::string content = MakeContent(40u << 20, 4);
    const auto path = PackageOf({Stored("a.bin", content)}).WriteTo(dir / "p.zuv");
    Opened opened = Open(path);
    AccessPointCache cache(std::size_t{1} << 20);
    const std::uint64_t spacing = cache.SpacingFor(content.size());
    EntryReader reader(opened.package, 0, opened.table.Entries[0], cache);
    for (std::uint64_t at = 0; at < content.size(); at += 1u << 20) ReadAt(reader, at, 1u << 20);
    EXPECT_EQ(cache.pointCount(), (content.size() - 1) / spacing);
    EXPECT_LE(cache.memoryBytes(), cache.capacity());
    EXPECT_EQ(ReadAt(reader, spacing + 5, 3000), content.substr(spacing + 5, 3000));

    for (const std::size_t capacity : {std::size_t{0}, std::size_t{1} << 20, std::size_t{64} << 20, std::size_t{1} << 30}) {
        for (const std::uint64_t size : {std::uint64_t{8} << 20, std::uint64_t{4} << 30}) {
            const std::uint64_t at = AccessPointCache(capacity).SpacingFor(size);
            SCOPED_TRACE(std::to_string(capacity) + " " + std::to_string(size));
            EXPECT_GE(at, AccessPointSpacing);
            EXPECT_EQ(at % (64 << 10), 0u);
            if (at > AccessPointSpacing) {
                EXPECT_LE((size - 1) / at * TypicalAccessPointBytes, capacity);
            }
        }
    }
}

// Quick to make: the content compressed at level 1.
// An entry with a changed stored stream or fields.
FixtureEntry Damaged(std::string name, const std::string& content, void (*damage)(FixtureEntry&)) {
    FixtureEntry entry = Stored(std::move(name), content);
    damage(entry);
    return entry;
}

TEST(AccessPoints, FailuresAndBytesAreThoseOfUnpackingFromAnyPoint) {
    TestDir dir;
    const std::string small = MakeContent(30000, 3);
    const std::string large = MakeContent(9u << 20, 4);  // past the size that keeps points
    std::vector<FixtureEntry> entries = {
        Stored("good.bin", large),
        Damaged("bad-trailer-small.bin", small, [](FixtureEntry& e) { e.stored.back() ^= 1; }),
        Damaged("bad-trailer-large.bin", large, [](FixtureEntry& e) { e.stored.back() ^= 1; }),
        Damaged("damaged-middle.bin", large, [](FixtureEntry& e) {
            e.stored = testing::StreamDamagedInTheMiddle(MakeContent(9u << 20, 4));
        }),
        Damaged("ends-early.bin", large, [](FixtureEntry& e) { e.size = (9u << 20) + 1000; }),
        Damaged("longer-than-size.bin", large, [](FixtureEntry& e) { e.size = (8u << 20) + 12345; }),
        Damaged("cut-short.bin", large, [](FixtureEntry& e) { e.stored.resize(e.stored.size() / 3); e.compressedSize = static_cast<std::uint32_t>(e.stored.size()); }),
        Damaged("offset-too-large.bin", small, [](FixtureEntry& e) { e.offset = 0x80000000u; }),
        Damaged("past-the-end.bin", small, [](FixtureEntry& e) { e.compressedSize = 0x7FFFFF00u; }),
        Damaged("no-data.bin", small, [](FixtureEntry& e) { e.compressedSize = 0; }),
    };
    const auto path = PackageOf(entries).WriteTo(dir / "p.zuv");
    Opened opened = Open(path);
    AccessPointCache cache(64u << 20);
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        const EntryRow entry = opened.table.Entries[i];
        const auto [expectedBytes, expectedFailure] = Unpacked(opened.package, entry);
        const std::uint64_t size = entry.HasData() ? entry.Size : 0;

        // A sequential pass: the bytes unpacking writes, then its failure at the read that reaches it.
        EntryReader reader(opened.package, i, entry, cache);
        EXPECT_EQ(reader.size(), size);
        std::string read;
        std::string failure;
        try {
            for (std::uint64_t at = 0; at < size; at += 65536) read += ReadAt(reader, at, 65536);
        } catch (const Error& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, expectedFailure);
        // Both hand out whole pieces only, so which of the bytes before a failure come out differs.
        const std::size_t common = std::min(read.size(), expectedBytes.size());
        EXPECT_TRUE(read.substr(0, common) == expectedBytes.substr(0, common));
        if (failure.empty()) {
            EXPECT_TRUE(read == expectedBytes);
        }

        // A fresh reader that goes straight to the end, from the points the first one left.
        if (size == 0) continue;
        EntryReader tail(opened.package, i, entry, cache);
        std::string tailFailure;
        try {
            const std::string last = ReadAt(tail, size - 100, 100);
            EXPECT_TRUE(last == expectedBytes.substr(size - 100));
        } catch (const Error& e) {
            tailFailure = e.what();
        }
        EXPECT_EQ(tailFailure, expectedFailure);
        // Bytes before a failure in the stream still read after it, from the same reader.
        if (!expectedFailure.empty() && expectedBytes.size() > 200000) {
            EXPECT_TRUE(ReadAt(tail, 1000, 5000) == expectedBytes.substr(1000, 5000));
        }
    }
}

}  // namespace
}  // namespace zuv
