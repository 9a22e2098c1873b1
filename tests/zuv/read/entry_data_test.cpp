// Inflating one stored file: exactly Size bytes, and which damage is met on the way.
#include <gtest/gtest.h>

#include <zlib.h>

#include "tests/support/failure_of.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/entry_data_internal.h"
#include "zuv/common/errors.h"

namespace zuv {
namespace {

using testing::FailureOf;
using testing::FixtureEntry;
using testing::FixturePackage;
using testing::TestDir;
using testing::ZlibCompress;

// A linear congruential sequence seeded with 12345, keeping the top byte of each state, gives the
// same hard-to-compress bytes on every run, so the stored data spans many input pieces.
std::string Pattern(std::size_t size) {
    std::string text;
    text.reserve(size);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        text += static_cast<char>(x >> 24);
    }
    return text;
}

// Inflates the one entry of a package holding `stored` with the given sizes; returns the bytes or throws.
std::string Inflate(const std::string& stored, std::uint32_t size, std::optional<std::uint32_t> compressedSize = {},
                    std::optional<std::uint32_t> offset = {}) {
    FixtureEntry entry;
    entry.name = "f";
    entry.stored = stored;
    entry.size = size;
    entry.compressedSize = compressedSize;
    entry.offset = offset;
    FixturePackage package;
    package.Add(entry);
    TestDir dir;
    package.WriteTo(dir / "p.zuv");
    // The table entry is built directly instead of read from the directory, with the offset
    // defaulting to 16 (right after the header) and CompressedSize to the stored length unless the
    // caller overrides them.
    PackageEntry table{1, 2, entry.offset.value_or(16), size, compressedSize.value_or(static_cast<std::uint32_t>(stored.size())), "f"};
    std::string out;
    // The sink appends each output piece and returns true so inflation continues to Size.
    InflateEntry(InputFile::OpenForStream(dir / "p.zuv"), table, [&](std::span<const std::byte> bytes) {
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    });
    return out;
}

// A zlib stream of stored (uncompressed) deflate blocks, so that byte positions are known exactly.
std::string StoredBlocks(const std::string& content, const std::vector<std::size_t>& blockSizes, bool goodTrailer = true) {
    // A zlib header, then one stored block per size: a byte with only the final bit set on the
    // last block, LEN little-endian, then its ones' complement NLEN. Each block size must fit in
    // 16 bits.
    std::string out = "\x78\x01";
    std::size_t at = 0;
    for (std::size_t i = 0; i < blockSizes.size(); ++i) {
        std::size_t n = blockSizes[i];
        out += static_cast<char>(i + 1 == blockSizes.size() ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out += content.substr(at, n);
        at += n;
    }
    uLong adler = adler32(1, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    // Flipping the lowest checksum bit spoils only the big-endian Adler-32 trailer; every data
    // byte stays correct.
    if (!goodTrailer) adler ^= 1;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
    return out;
}

TEST(InflateEntry, GivesExactlySizeBytesAcrossManyPieces) {
    const std::string content = Pattern(700 * 1024);  // several input and output pieces
    EXPECT_EQ(Inflate(ZlibCompress(content), static_cast<std::uint32_t>(content.size())), content);
}

TEST(InflateEntry, LongerStreamIsCutAtSizeWithoutError) {
    const std::string content = "0123456789abcdef";
    EXPECT_EQ(Inflate(ZlibCompress(content), 10), "0123456789");
}

TEST(InflateEntry, ShorterStreamIsStreamReadError) {
    const std::string stored = ZlibCompress("short");
    // Size 6 asks for one byte more than "short" inflates to.
    EXPECT_EQ(FailureOf([&] { Inflate(stored, 6); }), "Stream read error");
    // Also when CompressedSize covers bytes after the stream's end.
    EXPECT_EQ(FailureOf([&] { Inflate(stored + "more bytes", 6); }), "Stream read error");
}

// Four kinds of damage: a first byte that is no longer a valid zlib header, a wrong trailer, a
// stream needing a preset dictionary that the reader never supplies, and bytes that are no zlib
// stream at all.
TEST(InflateEntry, DamageThatInflateMeetsIsError) {
    const std::string content = "a damaged stream must never make an output file";
    std::string badHeader = ZlibCompress(content);
    badHeader[0] = 0x79;
    std::string badTrailer = ZlibCompress(content);
    badTrailer.back() ^= 0x01;
    const std::string dictionary = testing::ZlibCompressWithDictionary(content, "dictionary words");
    for (const std::string& stored : {badHeader, badTrailer, dictionary, std::string(40, '\xFF')}) {
        EXPECT_EQ(FailureOf([&] { Inflate(stored, static_cast<std::uint32_t>(content.size())); }), "Error");
    }
    // A wrong trailer of a longer stream cut at Size is never reached.
    EXPECT_EQ(Inflate(badTrailer, 8), content.substr(0, 8));
}

TEST(InflateEntry, TrailerIsComparedOnlyWhenInTheSameInputPiece) {
    // Input pieces are 65,536 bytes from the start of the stored data. Header 2 + two block heads 10 = 12.
    auto check = [](std::size_t contentSize) {
        const std::string content = Pattern(contentSize);
        // Splitting at 40000 keeps both block lengths within 16 bits; with 2 header bytes and two
        // 5-byte block heads, 65520 content bytes end the data at 65532, so the 4-byte trailer
        // ends at 65535.
        const std::string stored = StoredBlocks(content, {40000, contentSize - 40000}, false);
        return FailureOf([&] { Inflate(stored, static_cast<std::uint32_t>(contentSize)); });
    };
    EXPECT_EQ(check(65524 - 4), "Error");          // trailer ends at byte 65,535: compared
    EXPECT_EQ(check(65524 - 1), "(no failure)");   // trailer straddles the pieces: not compared
    EXPECT_EQ(check(65524), "(no failure)");       // trailer wholly in the next piece: not compared
}

TEST(InflateEntry, InspectionPastSizeTellsTheDamageUnpackingTolerates) {
    // 12 bytes of header and block heads plus 65524 content bytes fill exactly 65536, so the
    // trailer starts the second piece.
    const std::string content = Pattern(65524);  // with header and block heads: the trailer starts a piece
    const std::string sound = StoredBlocks(content, {40000, content.size() - 40000});
    const std::string badTrailer = StoredBlocks(content, {40000, content.size() - 40000}, false);
    const std::string small = ZlibCompress("small content");
    struct Case {
        const char* label;
        std::string stored;
        std::uint32_t size;
        std::uint32_t compressedSize;
        std::optional<ToleratedDamage> damage;
    };
    const Case cases[] = {
        {"sound, trailer in the next piece", sound, 65524, static_cast<std::uint32_t>(sound.size()), std::nullopt},
        {"sound, all in one piece", small, 13, static_cast<std::uint32_t>(small.size()), std::nullopt},
        {"bad trailer in the next piece", badTrailer, 65524, static_cast<std::uint32_t>(badTrailer.size()),
         ToleratedDamage::ChecksumMismatch},
        {"longer than Size", small, 5, static_cast<std::uint32_t>(small.size()), ToleratedDamage::LongerThanSize},
        {"trailer cut off", small, 13, static_cast<std::uint32_t>(small.size() - 4), ToleratedDamage::ChecksumMissing},
    };
    for (const Case& c : cases) {
        FixtureEntry entry;
        entry.name = "f";
        entry.stored = c.stored;
        entry.size = c.size;
        entry.compressedSize = c.compressedSize;
        TestDir dir;
        FixturePackage{}.Add(entry).WriteTo(dir / "p.zuv");
        const PackageEntry table{1, 2, 16, c.size, c.compressedSize, "f"};
        const InputFile package = InputFile::OpenForStream(dir / "p.zuv");
        // Both calls pass no sink; the fourth argument asks InflateEntry to keep reading past Size
        // to report damage that plain unpacking lets through.
        EXPECT_FALSE(InflateEntry(package, table, nullptr).damage) << c.label;  // unpacking does not look
        // "trailer cut off" drops the 4 trailer bytes from CompressedSize, and "longer than Size"
        // inflates 13 bytes against a Size of 5.
        EXPECT_EQ(InflateEntry(package, table, nullptr, true).damage, c.damage) << c.label;
    }
}

TEST(InflateEntry, SinkThatAsksToStopEndsTheEntryAtOnce) {
    const std::string content = Pattern(2 * 1024 * 1024);
    FixtureEntry entry = testing::StoredFile("f", content);
    TestDir dir;
    FixturePackage{}.Add(entry).WriteTo(dir / "p.zuv");
    const PackageEntry table{1, 2, 16, static_cast<std::uint32_t>(content.size()),
                             static_cast<std::uint32_t>(entry.stored.size()), "f"};
    std::size_t pieces = 0;
    // The sink returns true on its first call and false on its second (2 < 2 fails), so a third
    // piece must never be delivered.
    InflateOutcome outcome = InflateEntry(InputFile::OpenForStream(dir / "p.zuv"), table,
                                          [&](std::span<const std::byte>) { return ++pieces < 2; });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(pieces, 2u);
}

TEST(InflateEntry, StoredDataCutShortIsStreamReadErrorBeforeDecoding) {
    // Damaged data that lies past the end of the file still reports the missing bytes, not "Error".
    EXPECT_EQ(FailureOf([&] { Inflate(std::string(20, '\xFF'), 5, 100); }), "Stream read error");
    // An offset of 1000 puts the stored data past the end of the small package.
    EXPECT_EQ(FailureOf([&] { Inflate(ZlibCompress("x"), 1, {}, 1000); }), "Stream read error");
}

TEST(InflateEntry, OffsetOfTwoGigabytesIsRangeCheckError) {
    EXPECT_EQ(FailureOf([&] { Inflate(ZlibCompress("x"), 1, {}, 0x80000000u); }), "Range check error");
    // Both the smallest offset at or above 2^31 and the largest 32-bit value are refused before
    // any read.
    EXPECT_EQ(FailureOf([&] { Inflate(ZlibCompress("x"), 1, {}, 0xFFFFFFFFu); }), "Range check error");
}

}  // namespace
}  // namespace zuv
