// The two record readers: the header check and the fixed part of a directory record.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/support/failure_of.h"
#include "tests/support/system_errors.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "tests/support/file_faults.h"
#include "zuv/read/package_header.h"

namespace zuv {
namespace {

using testing::FailureOf;
using testing::TestDir;
using testing::WriteFileBytes;

using namespace std::string_literals;

// Field layout as the next test decodes it: 4 signature bytes, a 2-byte version, a 4-byte entry
// count, a 4-byte directory offset and 2 reserved bytes, all little-endian.
const std::string SixteenBytes = ".zuv\x02\x01\xFE\xFF\xFF\xFF\x10\x20\x30\x40\xEE\xDD"s;

TEST(ReadPackageHeader, DecodesAllFieldsLittleEndianAndAnyValues) {
    TestDir dir;
    WriteFileBytes(dir / "p.zuv", SixteenBytes);
    PackageHeader header{};
    ASSERT_TRUE(ReadPackageHeader(dir / "p.zuv", header));
    // The records are packed: each field is copied (+) before EXPECT_EQ binds a reference to it.
    EXPECT_EQ(std::string(header.Signature, 4), ".zuv");
    EXPECT_EQ(+header.Version, 0x0102);
    EXPECT_EQ(+header.EntryCount, -2);  // a negative count is no concern of the header check
    EXPECT_EQ(+header.DirectoryOffset, 0x40302010);
    EXPECT_EQ(header.Reserved[0], 0xEE);
    EXPECT_EQ(header.Reserved[1], 0xDD);
}

TEST(ReadPackageHeader, MismatchReturnsFalseAndLeavesHeaderUntouched) {
    TestDir dir;
    // Each signature differs from the expected one in case, order, a final NUL byte, or is another
    // format's signature entirely.
    for (const std::string& signature : {".ZUV"s, "zuv."s, ".zu\0"s, "PK\x03\x04"s}) {
        WriteFileBytes(dir / "p.zuv", signature + SixteenBytes.substr(4));
        PackageHeader header{};
        header.Version = 77;
        EXPECT_FALSE(ReadPackageHeader(dir / "p.zuv", header)) << signature;
        // The header is filled only after the signature matches, so the value set beforehand
        // survives.
        EXPECT_EQ(+header.Version, 77);
    }
}

TEST(ReadPackageHeader, FifteenBytesIsReadBeyondEnd) {
    TestDir dir;
    // One byte short of a full header.
    WriteFileBytes(dir / "p.zuv", SixteenBytes.substr(0, 15));
    PackageHeader header{};
    EXPECT_EQ(FailureOf([&] { ReadPackageHeader(dir / "p.zuv", header); }), "Read beyond end of file");
}

// injected is the OS error the fault hook returns for opening the package; code is the numeric
// value ioCode() must report.
struct OpenFailureCase {
    const char* what;
    int injected;  // 0: the situation is real
    const char* message;
    int code;
};

class ReadPackageHeaderOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(ReadPackageHeaderOpenFailure, GivesTheIoErrorOfTheSituation) {
    const OpenFailureCase& c = GetParam();
    TestDir dir;
    std::filesystem::path path = dir / "p.zuv";
    std::string what = c.what;
    // Each situation is set up for real: a path inside an absent folder, or a folder standing
    // where the file should be.
    if (what == "missing folder") path = dir / "no-such-folder/p.zuv";
    if (what == "folder") std::filesystem::create_directory(path);
    // Injected cases get a sound file, so the injected open error is the only thing that can fail.
    if (c.injected) WriteFileBytes(path, SixteenBytes);
    // Only the package open is faulted; every other file call gets 0 and proceeds normally.
    testing::InjectedFaults faults([&](testing::FileCall call, const std::filesystem::path&) {
        return call == testing::FileCall::OpenPackage ? c.injected : 0;
    });
    PackageHeader header{};
    try {
        ReadPackageHeader(path, header);
        // Reaching this line means no failure was thrown.
        ADD_FAILURE() << "no failure";
    } catch (const Error& failure) {
        EXPECT_EQ(std::string(failure.what()), c.message);
        EXPECT_EQ(failure.ioCode(), c.code);
        EXPECT_EQ(failure.kind(), ErrorKind::Io);
    }
}

// Each situation maps to its own text and code: not found 2, invalid filename 3, too many open
// files 4, access denied 5, and a device error reported as "I/O error 30".
INSTANTIATE_TEST_SUITE_P(Situations, ReadPackageHeaderOpenFailure,
                         ::testing::Values(OpenFailureCase{"missing file", 0, "File not found", 2},
                                           OpenFailureCase{"missing folder", 0, "Invalid filename", 3},
                                           OpenFailureCase{"folder", 0, "File access denied", 5},
                                           OpenFailureCase{"no permission", testing::os_error::AccessDenied, "File access denied", 5},
                                           OpenFailureCase{"too many files", testing::os_error::TooManyOpenFiles, "Too many open files", 4},
                                           OpenFailureCase{"device error", testing::os_error::DeviceError, "I/O error 30", 30}));

TEST(ReadPackageHeader, ReadOnlyPackageIsRead) {
    TestDir dir;
    WriteFileBytes(dir / "p.zuv", SixteenBytes);
    // With only owner read permission the header still reads, so opening asks for read access
    // alone.
    std::filesystem::permissions(dir / "p.zuv", std::filesystem::perms::owner_read);
    PackageHeader header{};
    EXPECT_TRUE(ReadPackageHeader(dir / "p.zuv", header));
}

TEST(ReadEntryHeader, ReadsSixteenBytesAndReturnsPositionPlusSeventeen) {
    TestDir dir;
    const std::string record = "\x03\x00\x05\x00\x11\x22\x33\x44\x00\x00\x00\x80\xFF\xFF\xFF\xFF"s;
    WriteFileBytes(dir / "p.zuv", std::string(5, 'x') + record);
    EntryHeader header{};
    // Position 5 plus 17 gives 22; the 16 fixed bytes end exactly at the end of the 21-byte file,
    // and the NameLength of 5 does not change the returned position.
    EXPECT_EQ(ReadEntryHeader(dir / "p.zuv", 5, header), 22);  // exactly 16 bytes left
    EXPECT_EQ(+header.Version, 3);
    EXPECT_EQ(+header.NameLength, 5);
    EXPECT_EQ(+header.Offset, 0x44332211u);
    EXPECT_EQ(+header.Size, 0x80000000u);
    EXPECT_EQ(+header.CompressedSize, 0xFFFFFFFFu);

    // Nothing checks what lies at the position: the package header's first 16 bytes read as a
    // record, returning 0 + 17.
    EXPECT_EQ(ReadEntryHeader(dir / "p.zuv", 0, header), 17);  // the package header read as a record
}

TEST(ReadEntryHeader, PositionFailures) {
    TestDir dir;
    WriteFileBytes(dir / "p.zuv", std::string(21, 'x'));
    EntryHeader header{};
    // In a 21-byte file, position 6 leaves 15 bytes (one short), 21 leaves none, and 1000 lies far
    // past the end.
    for (std::int32_t position : {6, 21, 1000}) {
        EXPECT_EQ(FailureOf([&] { ReadEntryHeader(dir / "p.zuv", position, header); }), "Read beyond end of file")
            << position;
    }
    // Negative positions fail at the seek with I/O error 131 rather than as a short read.
    EXPECT_EQ(FailureOf([&] { ReadEntryHeader(dir / "p.zuv", INT32_MIN, header); }), "I/O error 131");
    EXPECT_EQ(FailureOf([&] { ReadEntryHeader(dir / "p.zuv", -1, header); }), "I/O error 131");
}

}  // namespace
}  // namespace zuv
