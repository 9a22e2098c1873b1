// zuv list: the table as text and as JSON, for names and values the window cannot show as they are.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

using zuv::testing::ShownPath;

// Listing reads no stored data, so the data bytes are placeholders of known length.
FixtureEntry Listed(std::string name, std::string stored, std::uint32_t size) {
    FixtureEntry entry;
    entry.name = std::move(name);
    entry.stored = std::move(stored);
    entry.contentSize = size;
    return entry;
}

// Byte 0xE9 ("é" in Windows-1252), an empty name of NameLength 1 and one of NameLength 0, a name with
// quote, backslash and an escape sequence, and values of 2^31 and more.
FixturePackage OddNames() {
    FixturePackage package;
    package.Add(Listed("caf\xE9.txt", "0123456789", 99));
    package.Add(EmptyFile(""));
    FixtureEntry noName = EmptyFile("");
    noName.nameLength = 0;
    noName.rawNameBytes = "";
    package.Add(noName);
    package.Add(Listed("a\"b\\c\x1B[31m.txt", "abcde", 7));
    FixtureEntry huge = EmptyFile("huge");
    huge.version = 65535;
    huge.offset = 2147483648u;
    huge.size = 4294967295u;
    package.Add(huge);
    return package;
}

TEST(ListCommand, JsonKeepsEveryFieldAndDecodesNames) {
    TestDir dir;
    const std::string package = ShownPath(OddNames().WriteTo(dir / "odd.zuv"));

    ZuvRun run = RunZuv({"list", "--json", package});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    using Json = nlohmann::ordered_json;
    auto entry = [](int index, const char* name, int version, int nameLength, std::uint32_t offset,
                    std::uint32_t compressed, std::uint32_t size) {
        return Json{{"index", index},     {"name", name},
                    {"version", version}, {"name_length", nameLength},
                    {"offset", offset},   {"compressed_size", compressed},
                    {"size", size}};
    };
    const Json expected = {
        {"package", package},
        {"version", 1},
        {"entry_count", 5},
        {"directory_offset", 31},
        {"entries",
         {entry(0, "caf\xC3\xA9.txt", 1, 9, 16, 10, 99), entry(1, "", 1, 1, 26, 0, 0), entry(2, "", 1, 0, 26, 0, 0),
          entry(3, "a\"b\\c\x1B[31m.txt", 1, 15, 26, 5, 7),
          entry(4, "huge", 65535, 5, 2147483648u, 0, 4294967295u)}}};
    // Parsed as ordered JSON, so the keys must also come in the documented order.
    EXPECT_EQ(Json::parse(run.out), expected);
    EXPECT_NE(run.out.find("\"caf\xC3\xA9.txt\""), std::string::npos) << "names are written as UTF-8";
}

TEST(ListCommand, TextIsAlignedUnsignedAndSafeForTerminals) {
    TestDir dir;
    const std::string package = ShownPath(OddNames().WriteTo(dir / "odd.zuv"));

    ZuvRun run = RunZuv({"list", package});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "    Filename           Version      Offset  Compressed        Size\n"
              "1.  caf\xC3\xA9.txt                 1          16          10          99\n"
              "2.                           1          26           0           0\n"
              "3.                           1          26           0           0\n"
              "4.  a\"b\\c\\x1b[31m.txt        1          26           5           7\n"
              "5.  huge                 65535  2147483648           0  4294967295\n");
}

TEST(ListCommand, EmptyPackageShowsOnlyTheHeading) {
    TestDir dir;
    ZuvRun run = RunZuv({"l", ShownPath(FixturePackage{}.WriteTo(dir / "empty.zuv"))});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "  Filename  Version  Offset  Compressed  Size\n");
}

#ifndef _WIN32
// Windows names every file in UTF-16, which always has a UTF-8 form.
TEST(ListCommand, JsonOfAPathThatIsNotUtf8StillLists) {
    TestDir dir;
    // A Latin-1 file name: valid on the file system, not encodable as JSON text as it stands.
    const std::string package = ShownPath(SamplePackage().WriteTo(dir / "caf\xE9.zuv"));

    ZuvRun run = RunZuv({"list", "--json", package});

    ASSERT_EQ(run.status, 0) << run.err;
    const auto listing = nlohmann::json::parse(run.out);
    EXPECT_EQ(listing["package"], ShownPath(dir / "caf\xEF\xBF\xBD.zuv")) << "the byte becomes U+FFFD";
    EXPECT_EQ(listing["entries"].size(), 4u);
}
#endif

}  // namespace
}  // namespace zuv::testing
