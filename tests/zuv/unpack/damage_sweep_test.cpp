// Good packages cut at every length and changed at every byte. Whatever the damage, the walk and the
// unpack end in success or in one of the system's messages, nothing is written outside the package
// folder, and every file a run reports holds exactly what its entry stores.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/package_writer.h"
#include "tests/support/unpack_audit.h"
#include "zuv/read/directory_walk.h"
#include "zuv/read/inflate_stream_internal.h"
#include "zuv/unpack/unpack.h"

namespace zuv {
namespace {

namespace fs = std::filesystem;
using testing::EmptyFile;
using testing::EntryLog;
using testing::FixtureEntry;
using testing::FixturePackage;
using testing::Ground;
using testing::StoredFile;
using testing::Tried;
using Fate = EntryLog::Fate;

// Damaged tables can claim files of gigabytes; inputs that claim more than this are not unpacked.
constexpr std::uint64_t MostBytesUnpacked = std::uint64_t{4} << 20;

std::string Pattern(std::size_t size, unsigned seed, int symbols) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>('a' + static_cast<int>(random() % static_cast<unsigned>(symbols)));
    return text;
}

std::string Binary(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

struct GoodPackage {
    const char* what;
    std::string bytes;
    std::vector<std::string> contents;  // by table row
};

GoodPackage Standard(const char* what, const std::vector<std::pair<std::string, std::string>>& files) {
    FixturePackage package;
    GoodPackage good{what, {}, {}};
    for (const auto& [name, content] : files) {
        package.Add(content.empty() ? EmptyFile(name) : StoredFile(name, content));
        good.contents.push_back(content);
    }
    good.bytes = package.Bytes();
    return good;
}

// The directory right after the header and the stored data after it, in `dataOrder`: a cut then
// leaves the whole table and only part of the data, so the unpack itself meets the cut.
GoodPackage DirectoryFirst(const char* what, const std::vector<std::pair<std::string, std::string>>& files,
                           const std::vector<std::size_t>& dataOrder) {
    FixturePackage package;
    GoodPackage good{what, {}, {}};
    std::size_t directoryBytes = 0;
    for (const auto& [name, content] : files) directoryBytes += 16 + name.size() + 1;
    std::vector<FixtureEntry> entries;
    for (const auto& [name, content] : files) {
        entries.push_back(content.empty() ? EmptyFile(name) : StoredFile(name, content));
        good.contents.push_back(content);
    }
    for (std::size_t row : dataOrder) {
        FixtureEntry& entry = entries[row];
        entry.offset = static_cast<std::uint32_t>(16 + directoryBytes + package.trailing.size());
        entry.compressedSize = static_cast<std::uint32_t>(entry.stored.size());
        package.trailing += entry.stored;
        entry.stored.clear();
    }
    for (FixtureEntry& entry : entries) package.Add(std::move(entry));
    good.bytes = package.Bytes();
    return good;
}

GoodPackage Small() {
    return Standard("small",
                    {{"readme.txt", "A package to damage: a little text that compresses a little.\n"},
                     {"maps/world/a.map", Binary(64)},
                     {"maps/empty.dat", ""},
                     {"maps/world/deep/b.txt", "b"},
                     {"top.bin", Binary(40)}});
}

// Its long entry spans two output pieces (256 KiB each) from a short stored stream.
GoodPackage DirectoryFirstWithALongEntry() {
    std::string block = Pattern(1024, 7, 26);
    std::string longText;
    while (longText.size() < 300 * 1024) longText += block;
    return DirectoryFirst("directory first",
                          {{"a/first.txt", "the first entry"},
                           {"a/b/empty", ""},
                           {"a/b/long.txt", longText},
                           {"a/c/after.bin", Binary(300)},
                           {"last.txt", "the last entry"}},
                          {3, 0, 4, 2});
}

// Random letters of a small alphabet: compressible to half, still more than one input piece (64 KiB).
std::string LongStreamContent() { return Pattern(128 * 1024, 3, 16); }

// Its long entry's stored stream spans two input pieces.
GoodPackage StandardWithALongStream() {
    return Standard("long stream", {{"x/before.txt", "before the long one"},
                                    {"x/y/long.dat", LongStreamContent()},
                                    {"x/empty", ""},
                                    {"after.txt", "after the long one"}});
}

// What a reader of zlib makes of an entry's stored data in `bytes`: its first Size bytes, or nothing
// when the data cannot give that many. The engine may refuse more (a trailer it compares), never less.
std::optional<std::string> Decoded(std::string_view bytes, const PackageEntry& entry) {
    if (!entry.HasData()) return std::string();
    if (entry.Offset >= 0x80000000u || std::uint64_t{entry.Offset} + entry.CompressedSize > bytes.size()) {
        return std::nullopt;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    std::string out(entry.Size, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + entry.Offset));
    z.avail_in = entry.CompressedSize;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = entry.Size;
    int status = Z_OK;
    while (status == Z_OK && z.avail_out > 0) status = inflate(&z, Z_NO_FLUSH);
    const bool whole = z.avail_out == 0;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

struct Tally {
    int tried = 0;
    int notAPackage = 0;  // the signature is gone
    int walkFailed = 0;
    int declined = 0;
    int completed = 0;
    int failed = 0;
    int defectCount = 0;
    std::vector<std::string> defects;  // the first few, for the report

    void Defect(const std::string& input, const std::string& what) {
        if (defects.size() < 20) defects.push_back(input + ": " + what);
        ++defectCount;
    }
};

// Walks and unpacks the package now at ground.package, whose bytes are `bytes`; a written entry must
// hold what its stored data decodes to. `check` looks further at a run.
void WalkAndUnpack(Ground& ground, std::string_view bytes, const std::string& input, Tally& tally,
                   const std::function<void(const std::vector<PackageEntry>&, const Tried&)>& check = {}) {
    ++tally.tried;
    std::optional<PackageDirectory> directory;
    try {
        directory = ReadPackageDirectory(ground.package);
    } catch (const Error& failure) {
        ++tally.walkFailed;
        if (!testing::IsSystemMessage(failure.what())) {
            tally.Defect(input, "walk: not a system message: " + std::string(failure.what()));
        }
        return;
    } catch (const std::exception& other) {
        tally.Defect(input, "walk: not a zuv::Error: " + std::string(other.what()));
        return;
    }
    if (!directory) {
        ++tally.notAPackage;
        return;
    }
    std::uint64_t claimed = 0;
    for (const PackageEntry& entry : directory->Entries) {
        if (entry.HasData()) claimed += entry.Size;
    }
    if (claimed > MostBytesUnpacked) {
        ++tally.declined;
        return;
    }
    std::vector<std::string> contents;
    for (const PackageEntry& entry : directory->Entries) {
        contents.push_back(Decoded(bytes, entry).value_or("(data that cannot give Size bytes)"));
    }
    Tried tried = testing::Try(ground, directory->Entries, contents);
    if (tried.end.failure) {
        ++tally.failed;
    } else if (!tried.end.foreign) {
        ++tally.completed;
    }
    if (!tried.problems.empty()) tally.Defect(input, "unpack:\n" + testing::Lines(tried.problems));
    if (!tried.end.failure && tried.log.FirstUntouched() != directory->Entries.size()) {
        tally.Defect(input, "the run ended early without a failure");
    }
    if (check) check(directory->Entries, tried);
}

std::string Report(const Tally& tally) {
    std::string text = std::to_string(tally.defectCount) + " defects:\n";
    for (const std::string& defect : tally.defects) text += defect + "\n";
    return text;
}

std::string Counts(const Tally& tally) {
    return std::to_string(tally.tried) + " inputs: " + std::to_string(tally.walkFailed) +
           " refused by the walk, " + std::to_string(tally.notAPackage) + " without the signature, " +
           std::to_string(tally.declined) + " declined as too large, " + std::to_string(tally.completed) +
           " unpacked, " + std::to_string(tally.failed) + " failed in the unpack";
}

// The walk took the whole table of a cut package, so the table is intact: the first entry whose stored
// data the cut reaches fails, and every entry before it holds its original content.
void CheckTheCut(const GoodPackage& good, std::size_t length, const std::string& input,
                 const std::vector<PackageEntry>& entries, const Tried& tried, Tally& tally) {
    std::size_t cut = entries.size();
    for (std::size_t i = 0; i < entries.size() && cut == entries.size(); ++i) {
        if (entries[i].HasData() && entries[i].Offset + std::uint64_t{entries[i].CompressedSize} > length) {
            cut = i;
        }
    }
    if (tried.log.FirstUntouched() != cut) {
        tally.Defect(input, "stopped at entry " + std::to_string(tried.log.FirstUntouched()) +
                                ", the cut is in entry " + std::to_string(cut));
    }
    if (cut < entries.size() && tried.end.failure != std::optional<std::string>("Stream read error")) {
        tally.Defect(input, "failed with " + tried.end.failure.value_or("(no failure)"));
    }
    for (std::size_t i = 0; i < cut && i < tried.log.outcomes.size(); ++i) {
        const EntryLog::Outcome& outcome = tried.log.outcomes[i];
        if (outcome.fate != Fate::Written) {
            tally.Defect(input, "entry " + std::to_string(i) + " before the cut was not written");
        } else if (testing::ReadFileBytes(outcome.file) != good.contents[i]) {
            tally.Defect(input, "entry " + std::to_string(i) + " does not hold its original content");
        }
    }
}

TEST(DamageSweep, EveryCutEndsCleanlyWithTheEntriesBeforeTheCutComplete) {
    testing::SweepDir root;
    Ground ground(root.path());
    ASSERT_GT(testing::ZlibCompress(LongStreamContent()).size(), InflateInputPiece);
    Tally tally;
    for (const GoodPackage& good : {Small(), DirectoryFirstWithALongEntry(), StandardWithALongStream()}) {
        testing::WriteFileBytes(ground.package, good.bytes);
        // Cut from the whole package down, so that the file is written once and only shortened.
        for (std::size_t length = good.bytes.size() + 1; length-- > 0;) {
            fs::resize_file(ground.package, length);
            const std::string input = std::string(good.what) + " cut to " + std::to_string(length);
            const std::string_view bytes = std::string_view(good.bytes).substr(0, length);
            WalkAndUnpack(ground, bytes, input, tally,
                          [&](const std::vector<PackageEntry>& entries, const Tried& tried) {
                              CheckTheCut(good, length, input, entries, tried, tally);
                          });
        }
    }
    std::cout << "[ damage   ] truncations: " << Counts(tally) << std::endl;
    RecordProperty("truncations", tally.tried);
    EXPECT_EQ(tally.defectCount, 0) << Report(tally);
    EXPECT_GT(tally.failed, 0);     // the cuts reach the unpack, not only the walk
    EXPECT_GT(tally.completed, 2);  // every whole package unpacks
}

TEST(DamageSweep, EveryChangedByteEndsCleanlyAndWritesOnlyWhatTheDataHolds) {
    testing::SweepDir root;
    Ground ground(root.path());
    Tally tally;
    const GoodPackage good = Small();
    ASSERT_GE(good.bytes.size(), 300u);
    ASSERT_LE(good.bytes.size(), 600u);
    for (auto [label, change] : {std::pair<const char*, int>{"xor 0xFF", -1}, {"set to 0x00", 0}}) {
        for (std::size_t at = 0; at < good.bytes.size(); ++at) {
            std::string bytes = good.bytes;
            bytes[at] = change < 0 ? static_cast<char>(bytes[at] ^ 0xFF) : static_cast<char>(change);
            if (bytes == good.bytes) continue;  // a zero byte set to zero is no change
            testing::WriteFileBytes(ground.package, bytes);
            WalkAndUnpack(ground, bytes, std::string(label) + " at byte " + std::to_string(at), tally);
        }
    }
    std::cout << "[ damage   ] byte changes of a " << good.bytes.size() << "-byte package: " << Counts(tally)
              << std::endl;
    RecordProperty("byte_changes", tally.tried);
    EXPECT_EQ(tally.defectCount, 0) << Report(tally);
    EXPECT_GT(tally.failed, 0);
    EXPECT_GT(tally.completed, 0);
}

}  // namespace
}  // namespace zuv
