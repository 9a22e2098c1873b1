// Packages written by the library's writer read back as written: the header, every record, every
// stored file's bytes; the same input gives the same bytes; what the format cannot hold is refused, and
// an unfinished package leaves nothing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"
#include "zuv/read/entry_data_internal.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/create/package_writer.h"
#include "zuv/create/deflate_pieces_internal.h"

namespace zuv {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TestDir;
using testing::WriteFileBytes;

ContentReader ReaderOf(const std::string& content) {
    auto at = std::make_shared<std::size_t>(0);
    return [&content, at](std::span<std::byte> buffer) {
        const std::size_t n = std::min(buffer.size(), content.size() - *at);
        std::memcpy(buffer.data(), content.data() + *at, n);
        *at += n;
        return n;
    };
}

std::string Inflated(const fs::path& package, const PackageEntry& entry) {
    std::string bytes;
    if (!entry.HasData()) return bytes;
    const InputFile file = InputFile::OpenForStream(package);
    InflateEntry(file, entry, [&](std::span<const std::byte> piece) {
        bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
    });
    return bytes;
}

std::string Varied(std::size_t size) {
    std::string content(size, '\0');
    std::uint32_t x = 7;
    for (char& c : content) {
        x = x * 1664525u + 1013904223u;
        c = (x >> 28) < 4 ? static_cast<char>(x >> 20) : "abcd efgh\n"[(x >> 24) % 10];
    }
    return content;
}

TEST(PackageWriter, WritesWhatTheWalkAndInflateReadBack) {
    TestDir dir;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"readme.txt", "hello"},
        {"empty.bin", ""},
        {"maps/world/big.map", Varied(3 << 20)},
        {"caf\xE9/na\xEFve.txt", "accented names are Windows-1252 bytes"},
    };
    const fs::path path = dir / "out.zuv";
    {
        PackageWriter writer(path, 3);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (i == 2) {
                writer.Add(files[i].first, CompressContent(ReaderOf(files[i].second), 9), 7);
            } else {
                writer.Add(files[i].first, ReaderOf(files[i].second), 6, static_cast<std::uint16_t>(i + 1));
            }
        }
        writer.Finish();
    }
    const auto directory = ReadPackageDirectory(path);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->Version, 3);
    ASSERT_EQ(directory->EntryCount, 4);
    // The directory follows the data and ends the file, and every record's data lies before it.
    std::uint64_t directoryBytes = 0;
    for (const auto& file : files) directoryBytes += 16 + file.first.size() + 1;
    EXPECT_EQ(static_cast<std::uint64_t>(directory->DirectoryOffset) + directoryBytes, fs::file_size(path));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PackageEntry& entry = directory->Entries[i];
        SCOPED_TRACE(files[i].first);
        EXPECT_EQ(entry.Name, files[i].first);
        EXPECT_EQ(entry.NameLength, files[i].first.size() + 1);
        EXPECT_EQ(entry.Size, files[i].second.size());
        EXPECT_EQ(entry.Version, i == 2 ? 7 : i + 1);
        EXPECT_LE(entry.Offset + static_cast<std::uint64_t>(entry.CompressedSize),
                  static_cast<std::uint64_t>(directory->DirectoryOffset));
        EXPECT_EQ(Inflated(path, entry), files[i].second);
    }
    // The name's terminator is written as 0.
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes[static_cast<std::size_t>(directory->DirectoryOffset) + 16 + files[0].first.size()], '\0');
}

TEST(PackageWriter, TheSameInputGivesTheSameBytes) {
    TestDir dir;
    const std::string content = Varied(300000);
    for (const char* name : {"a.zuv", "b.zuv"}) {
        PackageWriter writer(dir / name);
        writer.Add("x/y.bin", ReaderOf(content));
        writer.Add("z.txt", CompressContent(ReaderOf(content), 6));
        writer.Finish();
    }
    EXPECT_EQ(ReadFileBytes(dir / "a.zuv"), ReadFileBytes(dir / "b.zuv"));
    // Streamed and compressed ahead give the same stream.
    const auto directory = ReadPackageDirectory(dir / "a.zuv");
    EXPECT_EQ(directory->Entries[0].CompressedSize, directory->Entries[1].CompressedSize);
}

TEST(PackageWriter, RefusesWhatTheFormatCannotHoldAndLeavesNoPackage) {
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"unsafe", "../up.txt"},
        {"absolute", "/root.txt"},
        {"drive", "C:x.txt"},
        {"empty", ""},
        {"too long", std::string(65535, 'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        WriteFileBytes(dir / "old.zuv", "the package that stood here");
        {
            PackageWriter writer(dir / "old.zuv");
            writer.Add("fine.txt", ReaderOf("fine"));
            EXPECT_THROW(writer.Add(c.name, ReaderOf("x")), PackageWriteError);
        }
        // Never finished: the old file is as it was, and no temporary file is left.
        EXPECT_EQ(ReadFileBytes(dir / "old.zuv"), "the package that stood here");
        EXPECT_EQ(testing::FilesBelow(dir.path()), std::set<std::string>{"old.zuv"});
    }
    // The longest name the format holds is written.
    TestDir dir;
    PackageWriter writer(dir / "long.zuv");
    writer.Add(std::string(65534, 'n'), ReaderOf("x"));
    writer.Finish();
    EXPECT_EQ(ReadPackageDirectory(dir / "long.zuv")->Entries.at(0).NameLength, 65535);
}

// The pieces make one standard zlib stream: zlib's own one-call inflate reads it back, wherever the
// content ends against the pieces' boundaries, at every level.
TEST(PackageWriter, StoredStreamsAreStandardZlibAcrossPieceBoundaries) {
    const std::size_t piece = DeflatePieceSize;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, piece - 1, piece, piece + 1, 2 * piece, 3 * piece + 5}) {
        for (int level : {0, 1, 6, 9}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", level " + std::to_string(level));
            const std::string content = Varied(size);
            const CompressedContent compressed = CompressContent(ReaderOf(content), level);
            EXPECT_EQ(compressed.size, size);
            std::string back(size + 1, '\0');
            uLongf length = static_cast<uLongf>(back.size());
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &length,
                                 reinterpret_cast<const Bytef*>(compressed.stream.data()),
                                 static_cast<uLong>(compressed.stream.size())),
                      Z_OK);
            back.resize(length);
            EXPECT_EQ(back, content);
        }
    }
    // Priming each piece with the one before keeps the stream near one deflate run's size.
    const std::string text = Varied(8 * piece);
    const std::string whole = testing::ZlibCompress(text, 6);
    EXPECT_LT(CompressContent(ReaderOf(text), 6).stream.size(), whole.size() * 101 / 100);
}

// Limits past 2 GiB of data and 2^31 - 1 entries, reached with smaller ones that the same checks use.
TEST(PackageWriter, RefusesPositionsAndCountsBeyondTheLimits) {
    struct Case {
        const char* what;
        PackageLimits limits;
        int filesAdded;          // files added before the refusal
        bool refusedAtFinish;
        const char* message;
    };
    const Case cases[] = {
        {"data past the limit", {100, 2147483647}, 1, false, "the stored data would start at 2 GiB or beyond"},
        {"directory past the limit", {100, 2147483647}, 1, true, "the directory would start at 2 GiB or beyond"},
        {"too many entries", {std::uint64_t{1} << 31, 3}, 3, false, "a package holds at most 3 stored files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        {
            PackageWriter writer(dir / "p.zuv", 1, c.limits);
            for (int i = 0; i < c.filesAdded; ++i) writer.Add("f" + std::to_string(i), ReaderOf(Varied(1000)));
            try {
                if (c.refusedAtFinish) {
                    writer.Finish();
                } else {
                    writer.Add("one.more", ReaderOf("x"));
                }
                ADD_FAILURE() << "not refused";
            } catch (const PackageWriteError& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

}  // namespace
}  // namespace zuv
