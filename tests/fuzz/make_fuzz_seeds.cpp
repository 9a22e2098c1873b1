// Writes the fuzz targets' seeds: make_fuzz_seeds DIR fills DIR/packages with small packages (for the
// walk, unpack and check targets), DIR/names with stored names (for the paths target) and DIR/streams
// with stored streams and their Size (for the target that holds the fast decoder against zlib).
//
// libFuzzer finds its way much faster from inputs that already pass the header and the walk and reach
// each decision of the engine, than from random bytes. Seeds are made at run time from the test package
// writer, so that none is kept as a binary file and each one says here what it is for.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/package_writer.h"

namespace fs = std::filesystem;
using zuv::testing::EmptyFile;
using zuv::testing::FixtureEntry;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;

namespace {

FixturePackage Of(std::vector<FixtureEntry> entries) {
    FixturePackage package;
    package.entries = std::move(entries);
    return package;
}

FixtureEntry Damaged(std::string name, std::string_view content, std::size_t at) {
    FixtureEntry entry = StoredFile(std::move(name), content);
    entry.stored[at % entry.stored.size()] ^= 0x5A;
    return entry;
}

std::vector<std::pair<std::string, FixturePackage>> Packages() {
    const std::string text = "The quick brown fox jumps over the lazy dog.\n";
    std::string repeated;
    for (int i = 0; i < 64; ++i) repeated += text;

    FixtureEntry cutShort = StoredFile("cut-short.txt", repeated);
    cutShort.size = static_cast<std::uint32_t>(repeated.size() + 100);  // the stream ends before Size
    FixtureEntry longer = StoredFile("longer.txt", repeated);
    longer.size = 10;  // the stream goes on past Size: tolerated when unpacking
    FixtureEntry badChecksum = StoredFile("bad-checksum.txt", text);
    badChecksum.stored.back() ^= 0x01;
    FixtureEntry truncated = StoredFile("truncated.txt", repeated);
    truncated.compressedSize = static_cast<std::uint32_t>(truncated.stored.size() + 4096);  // past the end
    FixtureEntry farOffset = StoredFile("far-offset.txt", text);
    farOffset.offset = 0x80000000u;  // "Range check error"
    FixtureEntry dictionary = StoredFile("dictionary.txt", text);
    dictionary.stored = zuv::testing::ZlibCompressWithDictionary(text, "fox dog");
    FixtureEntry nulInName = StoredFile("nul", text);
    nulInName.rawNameBytes = std::string("a\0b", 3) + '\0';
    nulInName.nameLength = 4;
    FixtureEntry noName = StoredFile("", text);
    noName.nameLength = 0;

    FixturePackage countTooLarge = Of({StoredFile("one.txt", text)});
    countTooLarge.entryCount = 3;  // records run past the end of the file
    FixturePackage negativeCount = Of({});
    negativeCount.entryCount = -1;

    return {
        {"sample.zuv", zuv::testing::SamplePackage()},
        {"nested.zuv",
         Of({StoredFile("a/b/c.txt", text), StoredFile("a\\b\\d.txt", text), StoredFile("x//y/./z.txt", text),
             StoredFile("./top.txt", text), StoredFile("caf\xE9.txt", text)})},
        {"empty-entries.zuv",
         Of({EmptyFile("empty.txt"), EmptyFile("dir/empty.txt"), EmptyFile("dir/"), EmptyFile("")})},
        {"file-then-folder.zuv", Of({StoredFile("a", text), StoredFile("a/b", text)})},
        {"folder-then-file.zuv", Of({StoredFile("a/b", text), StoredFile("a", text)})},
        {"same-name-twice.zuv",
         Of({StoredFile("twice.txt", text), EmptyFile("twice.txt"), StoredFile("twice.txt", repeated)})},
        {"unsafe-names.zuv", Of({StoredFile("../up.txt", text), StoredFile("/absolute.txt", text),
                                 StoredFile("C:drive.txt", text), StoredFile("a/../../b.txt", text),
                                 StoredFile("a\\...\\b.txt", text), StoredFile(".. /c.txt", text),
                                 StoredFile("safe.txt", text), nulInName})},
        {"damaged.zuv", Of({StoredFile("good.txt", text), Damaged("damaged.txt", repeated, 7),
                            StoredFile("after.txt", text)})},
        {"tolerated.zuv", Of({longer, badChecksum})},
        {"cut-short.zuv", Of({StoredFile("good.txt", text), cutShort, truncated})},
        {"refused.zuv", Of({dictionary, farOffset, noName})},
        {"count-too-large.zuv", countTooLarge},
        {"negative-count.zuv", negativeCount},
    };
}

std::vector<std::pair<std::string, std::string>> Names() {
    return {
        {"plain", "docs/guide/intro.txt"},
        {"backslashes", "a\\b\\c.txt"},
        {"dots", "./a//b/./c"},
        {"parent", "a/../b"},
        {"windows-parent", "a/.. /b"},
        {"drive", "a/C:b"},
        {"absolute", "/etc/x"},
        {"folder", "dir/"},
        {"ansi", "caf\xE9/na\xEFve.txt"},
        {"package-name", "my.package.zuv"},
    };
}

// A seed of zuv_inflate_diff_fuzz: the mode byte, Size, then the stored bytes.
std::string StreamSeed(std::uint8_t mode, std::uint32_t size, std::string_view stored) {
    std::string seed(1, static_cast<char>(mode));
    for (int shift = 0; shift < 32; shift += 8) seed += static_cast<char>((size >> shift) & 0xFF);
    return seed + std::string(stored);
}

// Content that compresses, but not to nothing, from a fixed sequence.
std::string Varied(std::size_t length) {
    std::string content;
    std::uint32_t x = 12345;
    while (content.size() < length) {
        x = x * 1103515245u + 12345u;
        content += (x >> 16) % 4 == 0 ? static_cast<char>(x >> 24) : "abcdefgh"[(x >> 20) % 8];
    }
    return content;
}

std::vector<std::pair<std::string, std::string>> Streams() {
    constexpr std::uint8_t Padded = 0x80;
    const std::string text = Varied(20000);
    const std::string stream = zuv::testing::ZlibCompress(text, 6);
    const auto size = static_cast<std::uint32_t>(text.size());
    std::string damaged = stream;
    damaged[damaged.size() / 2] ^= 0x21;
    std::string badTrailer = stream;
    badTrailer.back() ^= 0x01;
    const std::string raw = stream.substr(2, stream.size() - 6);

    std::vector<std::pair<std::string, std::string>> seeds = {
        {"whole", StreamSeed(0, size, stream)},
        {"whole-padded", StreamSeed(Padded, size, stream)},
        {"longer-than-size", StreamSeed(0, size - 1000, stream)},
        {"shorter-than-size", StreamSeed(0, size + 1, stream)},
        {"cut-short", StreamSeed(0, size, stream.substr(0, stream.size() - 100))},
        {"trailer-cut", StreamSeed(0, size, stream.substr(0, stream.size() - 2))},
        {"damaged", StreamSeed(0, size, damaged)},
        {"bad-trailer", StreamSeed(0, size, badTrailer)},
        {"dictionary", StreamSeed(Padded, size, zuv::testing::ZlibCompressWithDictionary(text, "abcdefgh"))},
        {"small-window", StreamSeed(Padded, size, std::string("(", 2) + raw)},
        {"raw-made-whole", StreamSeed(2, 0, raw)},
        {"raw-longer-than-size", StreamSeed(1, size / 2, raw)},
    };
    // Stored (level 0) streams whose trailer ends just before, on and just after each of the first
    // boundaries between the pieces in which stored bytes are read.
    for (const std::size_t boundary : {std::size_t{65536}, std::size_t{131072}}) {
        for (int delta = -5; delta <= 4; ++delta) {
            const std::size_t target = boundary + static_cast<std::size_t>(static_cast<long>(delta) + 0);
            for (std::size_t length = target - 40; length < target; ++length) {
                const std::string content = Varied(length);
                const std::string plain = zuv::testing::ZlibCompress(content, 0);
                if (plain.size() != target) continue;
                seeds.emplace_back("boundary-" + std::to_string(boundary) + std::to_string(delta),
                                   StreamSeed(0, static_cast<std::uint32_t>(content.size()), plain));
                break;
            }
        }
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    fs::create_directories(root / "packages");
    fs::create_directories(root / "names");
    fs::create_directories(root / "streams");
    for (const auto& [file, package] : Packages()) package.WriteTo(root / "packages" / file);
    for (const auto& [file, name] : Names()) zuv::testing::WriteFileBytes(root / "names" / file, name);
    for (const auto& [file, seed] : Streams()) zuv::testing::WriteFileBytes(root / "streams" / file, seed);
    return 0;
}
