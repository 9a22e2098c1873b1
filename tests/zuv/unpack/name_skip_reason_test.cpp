// The reason a viewer gives for a name that unpacking passes over is the one the engine itself reports.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/unpack_fixture.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/unpack/output_paths.h"

namespace zuv {
namespace {

using namespace unpack_fixture;

struct Reasons : UnpackObserver {
    std::map<std::string, SkipReason> byName;
    void EntrySkipped(std::int32_t, const PackageEntry& entry, SkipReason reason) override {
        byName[entry.Name] = reason;
    }
};

TEST(NameSkipReason, AgreesWithTheEngine) {
    const std::vector<std::string> names = {"plain.txt", "a/b/c.txt", "../up.txt", "/root.txt", "C:/drive.txt",
                                            "sub/con.txt", "ends-in-dot.", "a:b", ".zuv-0123456789abcdef.part",
                                            "sub/.zuv-0123456789abcdef.part", ".zuv-0123456789abcdeg.part"};
    FixturePackage package;
    for (const std::string& name : names) package.Add(StoredFile(name, "x"));
    TestDir dir;
    package.WriteTo(dir / "p.zuv");
    fs::create_directories(dir / "out");
    Reasons engine;
    const auto directory = ReadPackageDirectory(dir / "p.zuv");
    UnpackOptions options;
    options.mode = UnpackMode::Check;
    options.continueAfterFailure = true;
    Unpack(dir / "p.zuv", directory->Entries, directory->EntryCount, dir / "out", &engine, options);

    for (const std::string& name : names) {
        const auto it = engine.byName.find(name);
        const std::optional<SkipReason> expected =
            it == engine.byName.end() ? std::nullopt : std::optional<SkipReason>(it->second);
        EXPECT_EQ(NameSkipReason(name), expected) << name;
    }
    // The table above reaches each reason this system gives for a name.
    EXPECT_EQ(NameSkipReason("../up.txt"), SkipReason::UnsafeName);
    EXPECT_EQ(NameSkipReason("sub/.zuv-0123456789abcdef.part"), SkipReason::TemporaryName);
    EXPECT_EQ(NameSkipReason("sub/con.txt"),
              native::SkipsWindowsUnholdableNames ? std::optional(SkipReason::WindowsCannotHold) : std::nullopt);
}

}  // namespace
}  // namespace zuv
