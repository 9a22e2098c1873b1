// The sample package in examples/ lists and unpacks, and is what the package writer makes.
#include <gtest/gtest.h>

#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"
#include "zuv/unpack/unpack.h"

namespace zuv {
namespace {

using testing::ReadFileBytes;
using testing::SamplePackage;
using testing::TestDir;

TEST(SamplePackage, ShippedFileIsTheWritersOutput) {
    // The shipped sample must equal, byte for byte, what SamplePackage() builds now; when they
    // differ, the message names the command that rewrites it.
    EXPECT_EQ(ReadFileBytes(ZUV_SAMPLE_PACKAGE), SamplePackage().Bytes())
        << "regenerate with: build/tests/support/make_sample examples/sample.zuv";
}

TEST(SamplePackage, ListsAndUnpacks) {
    auto directory = ReadPackageDirectory(ZUV_SAMPLE_PACKAGE);
    // ASSERT ends the test when the read yields nothing, so the directory is never dereferenced
    // empty.
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->EntryCount, 4);
    EXPECT_EQ(directory->Entries[1].Name, "docs/guide/intro.txt");

    TestDir dir;
    // Files land under a "sample" folder in the destination, though entry 1 is stored as
    // "docs/guide/intro.txt".
    EXPECT_EQ(Unpack(ZUV_SAMPLE_PACKAGE, directory->Entries, directory->EntryCount, dir.path()),
              UnpackOutcome::Completed);
    EXPECT_EQ(ReadFileBytes(dir / "sample/readme.txt"),
              "This is a sample ZUV package.\nIt holds a few nested files.\n");
    EXPECT_EQ(ReadFileBytes(dir / "sample/images/pattern.bin").size(), 4096u);
    // An empty entry still leaves a file behind, and it reads back as empty.
    EXPECT_EQ(ReadFileBytes(dir / "sample/docs/empty.txt"), "");
}

}  // namespace
}  // namespace zuv
