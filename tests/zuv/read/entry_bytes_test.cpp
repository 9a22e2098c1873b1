// An entry read into memory up to a limit, held against an unpack of the same entry to disk.
#include <gtest/gtest.h>

#include <zlib.h>

#include "tests/support/unpack_fixture.h"
#include "zuv/read/entry_bytes_internal.h"

namespace zuv {
namespace {

using namespace unpack_fixture;

std::string Lines(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "line " + std::to_string(i * 7919 % 100003) + " of the text\n";
    return text;
}

std::string Text(const EntryBytes& read) {
    return std::string(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
}

std::string FailureText(const EntryBytes& read) { return read.failure ? read.failure->what() : "(no failure)"; }

// A zlib stream whose blocks give `content` and are followed by a block of the reserved type, which
// inflate refuses once it needs more than `content`.
std::string BlocksThenInvalidBlock(const std::string& content) {
    z_stream z{};
    deflateInit(&z, 9);
    std::string out(deflateBound(&z, static_cast<uLong>(content.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_SYNC_FLUSH);  // byte-aligned, and no block is final
    out.resize(z.total_out);
    deflateEnd(&z);
    return out + "\x07";  // final block, type 3
}

struct Case {
    const char* label;
    FixtureEntry entry;
    std::string content;       // what the stream inflates to, as far as it goes
    const char* unpackFailure;  // what unpacking the entry gives
    const char* failureWithin64KiB;  // what a read of the first 64 KiB gives
};

std::vector<Case> Cases() {
    const std::string big = Lines(40000);  // ~900 KiB: many input and output pieces
    const std::string text = "a short text that fits any limit\n";
    std::vector<Case> cases;
    cases.push_back({"good, small", StoredFile("a.txt", text), text, "(no failure)", "(no failure)"});
    cases.push_back({"good, many pieces", StoredFile("big.txt", big), big, "(no failure)", "(no failure)"});

    FixtureEntry longer = StoredFile("long.txt", text);
    longer.size = 10;  // a stream longer than Size is cut there without an error
    cases.push_back({"longer than Size", longer, text.substr(0, 10), "(no failure)", "(no failure)"});

    FixtureEntry shorter = StoredFile("short.txt", text);
    shorter.size = static_cast<std::uint32_t>(text.size() + 1);
    cases.push_back({"ends before Size", shorter, text, "Stream read error", "Stream read error"});

    FixtureEntry shortBig = StoredFile("short-big.txt", big);
    shortBig.size = static_cast<std::uint32_t>(big.size() + 1);  // the end lies far past 64 KiB
    cases.push_back({"ends before Size, past the limit", shortBig, big, "Stream read error", "(no failure)"});

    FixtureEntry cut = StoredFile("cut.txt", text);
    cut.compressedSize = static_cast<std::uint32_t>(cut.stored.size() + 5000);  // the package ends first
    cases.push_back({"stored data cut short", cut, "", "Stream read error", "Stream read error"});

    FixtureEntry badHeader = StoredFile("header.bin", text);
    badHeader.stored[0] = 0x79;
    cases.push_back({"damaged header", badHeader, "", "Error", "Error"});

    FixtureEntry badTrailer = StoredFile("trailer.bin", text);
    badTrailer.stored.back() ^= 0x01;
    cases.push_back({"trailer does not match", badTrailer, text, "Error", "Error"});

    FixtureEntry lateDamage = StoredFile("late.bin", big);
    lateDamage.stored = BlocksThenInvalidBlock(big);
    lateDamage.size = static_cast<std::uint32_t>(big.size() + 100);
    cases.push_back({"damage past the limit", lateDamage, big, "Error", "(no failure)"});

    FixtureEntry farOffset = StoredFile("far.bin", text);
    farOffset.offset = 0x80000000u;
    cases.push_back({"Offset of 2 GiB", farOffset, "", "Range check error", "Range check error"});

    FixtureEntry noData = EmptyFile("empty.txt");
    noData.offset = 0xFFFFFFF0u;  // never read
    noData.compressedSize = 77;
    cases.push_back({"no data", noData, "", "(no failure)", "(no failure)"});
    return cases;
}

TEST(ReadEntryBytes, DecidesAsAnUnpackOfTheSameEntry) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.label);
        const Unpacked unpacked(PackageOf({c.entry}));
        ASSERT_EQ(unpacked.failure, c.unpackFailure);
        const std::string written =
            unpacked.failure == "(no failure)" ? ReadFileBytes(unpacked.out / "data" / c.entry.name) : "";
        const PackageEntry entry = ReadPackageDirectory(unpacked.package)->Entries.at(0);

        // Whole: limits at and above Size give the unpack's own outcome.
        for (std::size_t limit : {std::size_t{entry.Size}, std::size_t{16} << 20}) {
            const EntryBytes whole = ReadEntryBytes(unpacked.package, entry, limit);
            EXPECT_EQ(FailureText(whole), unpacked.failure) << limit;
            if (!whole.failure) {
                EXPECT_TRUE(whole.complete);
                EXPECT_EQ(Text(whole), written);
            }
        }

        // The first 64 KiB: the unpack's first bytes, and only the failures met on the way.
        const std::size_t limit = 64 * 1024;
        const EntryBytes first = ReadEntryBytes(unpacked.package, entry, limit);
        EXPECT_EQ(FailureText(first), c.failureWithin64KiB);
        if (!first.failure) {
            EXPECT_EQ(first.complete, !entry.HasData() || entry.Size <= limit);
            EXPECT_EQ(Text(first), c.content.substr(0, std::min<std::size_t>(limit, entry.HasData() ? entry.Size : 0)));
        }
        EXPECT_LE(first.bytes.capacity(), limit);
    }
}

TEST(ReadEntryBytes, MemoryFollowsTheLimitNotSize) {
    // A directory may claim 4 GiB for a few stored bytes; the read must neither reserve nor hand out more.
    // The stream ends after ~900 KiB, beyond the first output piece of the inflate path.
    FixtureEntry entry = StoredFile("claims.bin", Lines(40000));
    entry.size = 0xFFFFFFFFu;
    UnpackOptions check;
    check.mode = UnpackMode::Check;
    const Unpacked unpacked(PackageOf({entry}), "data.zuv", check);
    const PackageEntry table = ReadPackageDirectory(unpacked.package)->Entries.at(0);
    const EntryBytes read = ReadEntryBytes(unpacked.package, table, 100);
    EXPECT_FALSE(read.failure);
    EXPECT_FALSE(read.complete);
    EXPECT_EQ(Text(read), Lines(100).substr(0, 100));
    EXPECT_LE(read.bytes.capacity(), 100u);
    // Unpacking it fails when the stream runs out; the small read could not have seen that.
    EXPECT_EQ(unpacked.failure, "Stream read error");
}

TEST(ReadEntryBytes, PackageThatCannotBeOpenedGivesTheUnpacksFailure) {
    TestDir dir;
    const EntryBytes read = ReadEntryBytes(dir / "gone.zuv", PackageEntry{1, 2, 16, 5, 5, "f"}, 100);
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(read.failure->kind(), ErrorKind::CannotOpenFile);
    EXPECT_NE(std::string(read.failure->what()).find("gone.zuv"), std::string::npos);
}

}  // namespace
}  // namespace zuv
