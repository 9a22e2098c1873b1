// The directory walk: header check, sizing, record by record, and every way a directory can be broken.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "tests/support/failure_of.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"
#include "zuv/common/errors.h"

namespace zuv {
namespace {

using testing::EmptyFile;
using testing::FailureOf;
using testing::FixtureEntry;
using testing::FixturePackage;
using testing::StoredFile;
using testing::TestDir;
using testing::WriteFileBytes;

FixtureEntry WithNameLength(std::string rawName, std::uint16_t nameLength) {
    FixtureEntry entry;
    entry.rawNameBytes = std::move(rawName);
    entry.nameLength = nameLength;
    return entry;
}

// The walk advances by each record's NameLength after its fixed part, and Name keeps all but the
// last counted byte; for example "maps/world/a.mapQ" with length 17 gives the 16-byte name
// "maps/world/a.map". Lengths 0, 1 and 2 cover no name at all, a terminator only, and one name
// byte.
TEST(DirectoryWalk, RecordsOfEveryNameLengthBackToBack) {
    FixturePackage package;
    package.Add(WithNameLength("", 0))             // next record right after the fixed part
        .Add(WithNameLength("Z", 1))                // only a terminator
        .Add(WithNameLength("aZ", 2))               // one name byte; the terminator's value does not matter
        .Add(WithNameLength("maps/world/a.mapQ", 17))
        .Add(StoredFile("last.txt", "hello"));
    package.entries[4].version = 9;
    TestDir dir;
    auto directory = ReadPackageDirectory(package.WriteTo(dir / "p.zuv"));
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->Entries.size(), 5u);
    const std::vector<std::string> names = {"", "", "a", "maps/world/a.map", "last.txt"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(directory->Entries[i].Name, names[i]) << i;
    EXPECT_EQ(directory->Entries[2].NameLength, 2);
    const PackageEntry& last = directory->Entries[4];
    EXPECT_EQ(last.Version, 9);
    EXPECT_EQ(last.NameLength, 9);
    // The four records before it carry no data, so the stored bytes of last.txt begin right after
    // the 16-byte package header.
    EXPECT_EQ(last.Offset, 16u);
    EXPECT_EQ(last.Size, 5u);
    // CompressedSize is the count of bytes the writer actually stored, not the 5 bytes of content.
    EXPECT_EQ(last.CompressedSize, package.entries[4].stored.size());
}

// Nothing is normalised on the way in: a version above 255, a non-UTF-8 byte (0xE9) and a
// backslash all come back as written.
TEST(DirectoryWalk, KeepsHeaderValuesAndNameBytesUnchanged) {
    FixturePackage package;
    package.version = 513;
    package.Add(StoredFile("caf\xE9.txt", "x")).Add(EmptyFile("a\\b"));
    TestDir dir;
    auto directory = ReadPackageDirectory(package.WriteTo(dir / "p.zuv"));
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->Version, 513);
    EXPECT_EQ(directory->EntryCount, 2);
    // The directory follows the header and the first entry's stored data; the empty file adds no
    // data bytes, so the offset is 16 plus one stored size.
    EXPECT_EQ(directory->DirectoryOffset, static_cast<std::int32_t>(16 + package.entries[0].stored.size()));
    EXPECT_EQ(directory->Entries[0].Name, "caf\xE9.txt");
    EXPECT_EQ(directory->Entries[1].Name, "a\\b");
}

TEST(DirectoryWalk, NoEntriesReadsNothingBeyondTheHeader) {
    FixturePackage package;
    package.directoryOffset = -5;  // never used: there is no record to read
    TestDir dir;
    auto directory = ReadPackageDirectory(package.WriteTo(dir / "p.zuv"));
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->EntryCount, 0);
    EXPECT_TRUE(directory->Entries.empty());
}

// A signature differing only in case gives an empty result rather than a failure, so callers can
// tell "not a package" from a broken one.
TEST(DirectoryWalk, WrongSignatureIsNoFailure) {
    FixturePackage package;
    package.signature = ".ZUV";
    TestDir dir;
    EXPECT_FALSE(ReadPackageDirectory(package.WriteTo(dir / "p.zuv")));
}

// One damage case: a label used for the test name, a change made to a sound two-entry package
// before it is written, and the exact failure text expected.
struct BrokenDirectory {
    const char* what;
    std::function<void(FixturePackage&)> damage;
    const char* message;
};

class DirectoryWalkFailure : public ::testing::TestWithParam<BrokenDirectory> {};

TEST_P(DirectoryWalkFailure, GivesItsMessage) {
    FixturePackage package;
    package.Add(StoredFile("a.txt", "alpha")).Add(StoredFile("b.txt", "beta"));
    // The damage is applied after the entries are added and before writing, so the writer emits
    // the altered field while every other byte stays sound.
    GetParam().damage(package);
    TestDir dir;
    EXPECT_EQ(FailureOf([&] { ReadPackageDirectory(package.WriteTo(dir / "p.zuv")); }), GetParam().message);
}

// The count cases split at the sizing check: 107374183, INT32_MAX and -1 fail it before any record
// is read, while 107374182 passes it and then runs out of file. A negative directory offset fails
// at the seek with I/O error 131; an offset or record count that merely lies past the end fails as
// a short read.
INSTANTIATE_TEST_SUITE_P(
    Damage, DirectoryWalkFailure,
    ::testing::Values(
        BrokenDirectory{"negative count", [](FixturePackage& p) { p.entryCount = -1; }, "Range check error"},
        BrokenDirectory{"table beyond 2 GiB", [](FixturePackage& p) { p.entryCount = 107374183; }, "Range check error"},
        BrokenDirectory{"largest count", [](FixturePackage& p) { p.entryCount = INT32_MAX; }, "Range check error"},
        // The largest count that may be sized still fails only when the file runs out, and is not allocated.
        BrokenDirectory{"count beyond the records", [](FixturePackage& p) { p.entryCount = 107374182; },
                        "Read beyond end of file"},
        BrokenDirectory{"one record too many", [](FixturePackage& p) { p.entryCount = 3; }, "Read beyond end of file"},
        BrokenDirectory{"directory past the end", [](FixturePackage& p) { p.directoryOffset = 100000; },
                        "Read beyond end of file"},
        BrokenDirectory{"negative directory offset", [](FixturePackage& p) { p.directoryOffset = INT32_MIN; },
                        "I/O error 131"},
        BrokenDirectory{"name bytes past the end", [](FixturePackage& p) { p.entries[1].nameLength = 200; },
                        "Read beyond end of file"}),
    [](const auto& param_info) {
        // Test names may hold only letters, digits and underscores, so "one record too many"
        // becomes "one_record_too_many".
        std::string name = param_info.param.what;
        for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(DirectoryWalk, RecordPositionPastTwoGigabytesIsIoError131) {
    // The first record names 2^31 - 16 bytes of name, so the next record would start at 2^31 or more.
    // The name runs past the end of this small file first, so the 131 case needs a sparse file.
    TestDir dir;
    FixturePackage package;
    package.Add(WithNameLength("", 0xFFFF)).Add(WithNameLength("", 0));
    package.directoryOffset = 0x7FFFFF00;
    std::string bytes = package.Bytes();
    std::string header = bytes.substr(0, 16);
    // Only the first sixteen directory bytes are copied into the sparse file below; the second
    // record is never reached.
    std::string directory = bytes.substr(16);
    {
        std::ofstream out(dir / "p.zuv", std::ios::binary);
        out.write(header.data(), 16);
        // Seeking past the end leaves a gap that reads back as zero bytes, so the large file costs
        // little disk on file systems that keep such gaps sparse.
        out.seekp(0x7FFFFF00);
        out.write(directory.data(), 16);
        // A single byte placed 64 bytes past the end of the first record's name makes the file
        // long enough, so the failure comes from the next record's position and not from running
        // out of data.
        out.seekp(std::streamoff{0x7FFFFF00} + 16 + 0xFFFF + 64);
        out.put('\0');
    }
    EXPECT_EQ(FailureOf([&] { ReadPackageDirectory(dir / "p.zuv"); }), "I/O error 131");
}

TEST(DirectoryWalk, EveryTruncationFailsCleanly) {
    FixturePackage package;
    package.Add(StoredFile("docs/a.txt", "alpha")).Add(EmptyFile("b")).Add(WithNameLength("", 0));
    const std::string bytes = package.Bytes();
    TestDir dir;
    // The final record has no name bytes, so every shorter file misses some record or header byte.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        // Lengths 0 to 15 cut the package header itself, and the rest cut a record; every one must
        // give the same short-read message.
        WriteFileBytes(dir / "p.zuv", bytes.substr(0, length));
        EXPECT_EQ(FailureOf([&] { ReadPackageDirectory(dir / "p.zuv"); }), "Read beyond end of file") << length;
    }
    WriteFileBytes(dir / "p.zuv", bytes);
    // The untruncated bytes read back all three entries, showing the loop's failures come from the
    // cuts alone.
    EXPECT_EQ(ReadPackageDirectory(dir / "p.zuv")->Entries.size(), 3u);
}

TEST(DirectoryWalk, MissingTerminatorIsNeverRead) {
    FixturePackage package;
    package.Add(StoredFile("name", "x"));
    std::string bytes = package.Bytes();
    bytes.pop_back();  // the terminator of the last record
    TestDir dir;
    WriteFileBytes(dir / "p.zuv", bytes);
    // Only the name bytes before the terminator are read, so a file ending right before the
    // terminator still yields the full name.
    EXPECT_EQ(ReadPackageDirectory(dir / "p.zuv")->Entries[0].Name, "name");
}

TEST(DirectoryWalk, OpenFailureIsTheHeadersIoError) {
    TestDir dir;
    // Both open failures surface through the header read: an absent file and a path that names a
    // folder.
    EXPECT_EQ(FailureOf([&] { ReadPackageDirectory(dir / "absent.zuv"); }), "File not found");
    EXPECT_EQ(FailureOf([&] { ReadPackageDirectory(dir.path()); }), "File access denied");
}

}  // namespace
}  // namespace zuv

namespace zuv {
namespace {

// The compact table the window keeps reads every row and every failure as the plain table does.
TEST(DirectoryWalk, TheCompactTableHoldsWhatThePlainTableHolds) {
    // The 300-byte name is longer than any one-byte length, and the entries mix no-name records, a
    // non-UTF-8 byte and a version set on a single entry.
    FixturePackage package;
    package.version = 77;
    package.Add(WithNameLength("", 0))
        .Add(WithNameLength("Z", 1))
        .Add(StoredFile("caf\xE9/a.txt", "alpha"))
        .Add(EmptyFile(std::string(300, 'n')))
        .Add(StoredFile("b", "bravo"));
    package.entries[4].version = 9;
    TestDir dir;
    const auto path = package.WriteTo(dir / "p.zuv");
    const auto plain = ReadPackageDirectory(path);
    const auto compact = ReadPackageTable(path);
    ASSERT_TRUE(plain && compact);
    EXPECT_EQ(compact->Version, 77);
    EXPECT_EQ(compact->EntryCount, plain->EntryCount);
    EXPECT_EQ(compact->DirectoryOffset, plain->DirectoryOffset);
    ASSERT_EQ(compact->Entries.size(), plain->Entries.size());
    for (std::size_t i = 0; i < plain->Entries.size(); ++i) {
        const PackageEntry& want = plain->Entries[i];
        // ToEntry turns a compact row back into a PackageEntry, so all six fields can be compared
        // as one tuple.
        const PackageEntry got = compact->Entries[i].ToEntry();
        EXPECT_EQ(std::tie(got.Version, got.NameLength, got.Offset, got.Size, got.CompressedSize, got.Name),
                  std::tie(want.Version, want.NameLength, want.Offset, want.Size, want.CompressedSize, want.Name))
            << i;
    }
    // With five rows, at(5) throws std::out_of_range.
    EXPECT_THROW(compact->Entries.at(5), std::out_of_range);

    const std::string bytes = package.Bytes();
    // The last entry "b" has NameLength 2, so cutting two bytes takes its name byte as well as the
    // terminator; losing the terminator alone would not fail.
    WriteFileBytes(dir / "cut.zuv", bytes.substr(0, bytes.size() - 2));  // the last name byte goes
    EXPECT_EQ(FailureOf([&] { ReadPackageTable(dir / "cut.zuv"); }), "Read beyond end of file");
    // Swapping the signature's dot to the end gives an empty result here too, not a failure.
    WriteFileBytes(dir / "other.zuv", "ZUV." + bytes.substr(4));
    EXPECT_FALSE(ReadPackageTable(dir / "other.zuv"));
}

}  // namespace
}  // namespace zuv
