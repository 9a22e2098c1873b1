// The check of an unpack decides every entry exactly as writing into an empty folder does, and writes
// nothing; it also tells the damage that writing tolerates.
#include <gtest/gtest.h>

#include "tests/support/unpack_fixture.h"

namespace zuv {
namespace {

using namespace unpack_fixture;

// What one run leaves for comparison: the failure text from FailureOf, then the recorder's events
// with the count of files written appended last, so two runs that count a different number of
// written files never compare equal.
struct Outcome {
    std::string failure;
    std::vector<std::string> events;
};

// Reads the package directory, then unpacks into destination in the given mode with a fresh
// Recorder, catching any failure through FailureOf, so a Check run and a Write run give outcomes
// that line up event for event.
Outcome UnpackAs(const fs::path& package, const fs::path& destination, UnpackMode mode) {
    auto directory = ReadPackageDirectory(package);
    UnpackOptions options;
    options.mode = mode;
    Recorder recorder;
    Outcome outcome;
    outcome.failure = FailureOf([&] {
        Unpack(package, directory->Entries, directory->EntryCount, destination, &recorder, options);
    });
    outcome.events = recorder.events;
    // Appended as a last event, so a Check run must count exactly as many files written as a Write
    // run does, although it puts nothing on disk.
    outcome.events.push_back("written " + std::to_string(recorder.filesWritten));
    return outcome;
}

// A package whose Check and Write outcomes must match; the label only names the case in failure
// messages.
struct CheckCase {
    const char* label;
    FixturePackage package;
};

// Joins components one-letter parts with '/': 3 gives "a/a/a", 5 bytes, and n parts give 2n-1
// bytes, so 2100 gives 4199 bytes and 16400 gives 32799.
std::string LongPath(int components) {
    std::string name;
    for (int i = 0; i < components; ++i) name += i == 0 ? "a" : "/a";
    return name;
}

// Each package reaches a different way of deciding an entry: bad or empty names, component lengths
// at and past 255, an over-long path, NameLength rows, file and folder clashes in both orders, one
// name under different separators, unsafe names, damage, and a good package.
const CheckCase Cases[] = {
    {"empty name", PackageOf({StoredFile("", "x")})},
    {"dot", PackageOf({StoredFile(".", "x")})},
    {"trailing slash", PackageOf({StoredFile("a/", "x")})},
    {"trailing backslash", PackageOf({StoredFile("a\\", "x")})},
    {"dot at the end", PackageOf({StoredFile("sub/.", "x")})},
    {"component of 256 bytes", PackageOf({StoredFile("ok.txt", "1"), StoredFile(std::string(256, 'n'), "x")})},
#ifndef _WIN32
    // Windows counts names in UTF-16 units, where each of these is one.
    {"component that grows past 255 when decoded", PackageOf({StoredFile(std::string(200, '\xE9'), "x")})},
#endif
    {"component of 255 bytes", PackageOf({StoredFile(std::string(255, 'n'), "x")})},
#ifdef _WIN32
    {"a path longer than the system takes", PackageOf({StoredFile(LongPath(16400), "x")})},
#else
    {"a path longer than the system takes", PackageOf({StoredFile(LongPath(2100), "x")})},
#endif
    {"NameLength 0", PackageOf({StoredFile("a", "1"), WithNameLength(0)})},
    {"NameLength 1", PackageOf({WithNameLength(1)})},
    {"a file, then a folder of that name", PackageOf({StoredFile("a", "1"), StoredFile("a/b", "2")})},
    {"a folder, then a file of that name", PackageOf({StoredFile("a/b", "1"), StoredFile("a", "2")})},
    {"a folder name, then a file below it", PackageOf({StoredFile("x/", "1"), StoredFile("x/y", "2")})},
    {"a file, then a file two below it", PackageOf({StoredFile("a", "1"), StoredFile("a/b/c", "2")})},
    {"the same name twice", PackageOf({StoredFile("d/a", "1"), StoredFile("d\\a", "2"), StoredFile("./d//a", "3")})},
    {"unsafe names", PackageOf({StoredFile("../x", "1"), StoredFile("ok", "2"), StoredFile("C:/x", "3")})},
    {"damage before a create failure", PackageOf({[] {
         // The name "a/" cannot be made as a file and the flipped byte damages the stored data, so
         // the entry fails two ways at once; whichever one Write reports, Check must report the
         // same.
         FixtureEntry entry = StoredFile("a/", "content");
         entry.stored[3] ^= 0x55;
         return entry;
     }()})},
    {"a good package", PackageOf({StoredFile("maps/a.map", "a"), EmptyFile("maps/empty"), StoredFile("top", "t")})},
};

// Check runs first, into an empty folder, and the emptiness check right after it shows Check made
// nothing; Write then runs into that still empty folder, so the two runs start from the same
// state.
TEST(UnpackCheck, DecidesEveryEntryAsAnUnpackIntoAnEmptyFolder) {
    for (const CheckCase& c : Cases) {
        TestDir dir;
        const fs::path package = c.package.WriteTo(dir / "pkg.zuv");
        fs::create_directory(dir / "out");
        const Outcome checked = UnpackAs(package, dir / "out", UnpackMode::Check);
        EXPECT_TRUE(fs::is_empty(dir / "out")) << c.label;
        // Run second, because a Write run first would fill out and leave Check no empty folder to
        // be compared in.
        const Outcome written = UnpackAs(package, dir / "out", UnpackMode::Write);
        EXPECT_EQ(checked.failure, written.failure) << c.label;
        EXPECT_EQ(checked.events, written.events) << c.label;
    }
}

// Offsets 0 to 8 point the directory into the package header; if the directory reader accepts one,
// Check and Write must still fail or succeed alike.
TEST(UnpackCheck, TheDirectoryOffsetInsideTheHeaderFailsAlike) {
    for (std::int32_t offset : {0, 2, 4, 6, 8}) {
        FixturePackage package = PackageOf({EmptyFile("e")});
        package.directoryOffset = offset;
        TestDir dir;
        const fs::path file = package.WriteTo(dir / "pkg.zuv");
        bool listed = false;
        // A throw from the reader is caught by FailureOf and leaves listed false.
        FailureOf([&] { listed = ReadPackageDirectory(file).has_value(); });
        if (!listed) continue;  // the walk itself refuses it, for both alike
        fs::create_directory(dir / "out");
        const Outcome checked = UnpackAs(file, dir / "out", UnpackMode::Check);
        const Outcome written = UnpackAs(file, dir / "out", UnpackMode::Write);
        EXPECT_EQ(checked.failure, written.failure) << offset;
        EXPECT_EQ(checked.events, written.events) << offset;
    }
}

TEST(UnpackCheck, GoesOnAfterAFailureWhenAskedAndTellsTheDamageWritingTolerates) {
    FixtureEntry longer = StoredFile("longer", "content that goes on");
    // Size 7 is less than the 20 bytes of its content, so the entry holds more data than its Size
    // says; the notes expect this to be tolerated.
    longer.size = 7;
    FixtureEntry cut = StoredFile("cut", "content");
    // The compressed size stops 4 bytes short of the stored bytes; the notes expect this to be
    // tolerated as a missing checksum rather than to fail.
    cut.compressedSize = static_cast<std::uint32_t>(cut.stored.size() - 4);
    FixtureEntry damaged = StoredFile("damaged", "content");
    // Flipping bits of one stored byte makes this entry, index 1, fail.
    damaged.stored[3] ^= 0x55;
    TestDir dir;
    const fs::path package = PackageOf({longer, damaged, cut, StoredFile("good", "g")}).WriteTo(dir / "pkg.zuv");
    auto directory = ReadPackageDirectory(package);

    // Adds a note per failed entry and per tolerated damage, by index, on top of the base
    // Recorder's counting.
    struct Notes : Recorder {
        std::vector<std::string> notes;
        void EntryFailed(std::int32_t index, const PackageEntry&, const Error& failure) override {
            notes.push_back(std::to_string(index) + " failed: " + failure.what());
        }
        void DamageTolerated(std::int32_t index, const PackageEntry&, ToleratedDamage damage) override {
            notes.push_back(std::to_string(index) + " tolerated: " + ToleratedDamageText(damage));
        }
    } notes;
    UnpackOptions options;
    options.mode = UnpackMode::Check;
    // With this set, the failure of entry 1 is reported and entries 2 and 3 are still decided, so
    // the run ends as Completed.
    options.continueAfterFailure = true;
    EXPECT_EQ(Unpack(package, directory->Entries, directory->EntryCount, dir / "out", &notes, options),
              UnpackOutcome::Completed);
    EXPECT_EQ(notes.notes, (std::vector<std::string>{
                               "0 tolerated: " + ToleratedDamageText(ToleratedDamage::LongerThanSize),
                               "1 failed: Error",
                               "2 tolerated: " + ToleratedDamageText(ToleratedDamage::ChecksumMissing),
                           }));
    // Three of four: the failed entry is not counted, while both entries with tolerated damage and
    // "good" are, although in Check mode not even the output folder is made, as the next line
    // shows.
    EXPECT_EQ(notes.filesWritten, 3);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
}  // namespace zuv
