// What the window reports: failures that name the package and the stored file, files that are no
// package, the end of an unpack with its folder, and a filter that is not a valid pattern.
#include <gtest/gtest.h>

#include "tests/app/core/fake_face.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using namespace zuv::app;

namespace fs = std::filesystem;
using zuv::testing::FixtureEntry;
using zuv::testing::FixturePackage;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;

namespace {

FixturePackage TwoEntries() {
    FixturePackage package;
    package.Add(StoredFile("docs/a.txt", "hello")).Add(StoredFile("b.txt", "bb"));
    return package;
}

void Open(FakeFace& face, const fs::path& package) {
    face.Choose(package);
    face.core.OpenClicked();
}

TEST(Reports, AFailureNamesThePackageAndTheStoredFileBeforeTheSystemsText) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FixturePackage package = TwoEntries();
    FixtureEntry damaged;
    damaged.name = "maps/bad.bin";
    damaged.stored = "this is no zlib stream";
    damaged.contentSize = 10;
    package.Add(damaged);
    const fs::path file = package.WriteTo(dir / "pkg.zuv");
    FakeFace face;
    Open(face, file);
    face.Choose(dir / "out" / "x");
    face.core.UnpackClicked();
    EXPECT_EQ(face.failureBoxes, std::vector<std::string>{file.string() + ": maps/bad.bin: Error."});
    // An unpack that failed offers no folder.
    EXPECT_TRUE(face.showFolderOffers.empty());

    // A folder opened as a package: the package, then the system's text.
    fs::create_directory(dir / "folder.zuv");
    face.core.FilesDropped(dir / "folder.zuv");
    ASSERT_EQ(face.failureBoxes.size(), 2u);
    EXPECT_EQ(face.failureBoxes[1], (dir / "folder.zuv").string() + ": File access denied.");
}

TEST(Reports, AFileThatIsNoPackageIsToldWhetherOpenedOrDropped) {
    TestDir dir;
    FixturePackage other = TwoEntries();
    other.signature = "PK\x03\x04";
    const fs::path zip = other.WriteTo(dir / "other.zuv");
    const fs::path notes = TwoEntries().WriteTo(dir / "notes.txt");
    FakeFace face;
    Open(face, TwoEntries().WriteTo(dir / "good.zuv"));

    Open(face, zip);
    face.core.FilesDropped(zip);
    face.core.FilesDropped(notes);
    const std::string notPackage = "The file \"" + zip.string() + "\" is not a ZUV package.";
    EXPECT_EQ(face.failureBoxes,
              (std::vector<std::string>{notPackage, notPackage,
                                        "The file \"" + notes.string() +
                                            "\" is not a ZUV package: only files ending in \".zuv\" open."}));
    // The listing stays, with no unpack offered from a file that is no package.
    EXPECT_EQ(face.core.Listed().path, dir / "good.zuv");
    EXPECT_FALSE(face.unpackEnabled);
}

TEST(Reports, ACompleteUnpackSaysHowManyFilesWentWhereAndOffersToShowTheFolder) {
    TestDir dir;
    fs::create_directory(dir / "out");
    FakeFace face;
    Open(face, TwoEntries().WriteTo(dir / "pkg.zuv"));
    face.Choose(dir / "out" / "x");
    face.core.UnpackClicked();
    const fs::path folder = dir / "out" / "pkg";
    EXPECT_EQ(face.Status(), "2 files unpacked into " + folder.string());
    EXPECT_EQ(face.showFolderOffers, std::vector<bool>{true});
    face.core.ShowFolderClicked();
    EXPECT_EQ(face.foldersShown, std::vector<fs::path>{folder});

    // One file, from the context menu; the next command takes the offer back.
    face.Choose(dir / "out" / "x");
    face.core.ContextMenuChosen(MenuCommand::Extract, 1);
    EXPECT_EQ(face.Status(), "1 file unpacked into " + folder.string());
    EXPECT_EQ(face.showFolderOffers, (std::vector<bool>{true, false, true}));
    face.Cancel();
    face.core.OpenClicked();
    EXPECT_EQ(face.showFolderOffers, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(face.Status(), "Ready");
    face.core.ShowFolderClicked();
    EXPECT_EQ(face.foldersShown.size(), 1u);

    // Taking a file out for a drag says nothing of it.
    face.core.DragOutFiles(0);
    EXPECT_EQ(face.Status(), "Ready");
    EXPECT_EQ(face.showFolderOffers.size(), 4u);

    // A pattern that is not valid is told over the end of the last unpack, which comes back after it.
    face.Choose(dir / "out" / "x");
    face.core.UnpackClicked();
    face.core.FilterChanged("[b");
    EXPECT_EQ(face.Status(), "\"[b\" is not a valid pattern: all 2 stored files shown");
    face.core.FilterChanged("b");
    EXPECT_EQ(face.Status(), "2 files unpacked into " + folder.string());
}

TEST(Reports, APatternThatIsNotValidSaysSoAndShowsEveryRow) {
    TestDir dir;
    FakeFace face;
    Open(face, TwoEntries().WriteTo(dir / "pkg.zuv"));
    for (const char* pattern : {"[ab", "*.[tx", "[[:alpha:]", "[!"}) {
        face.core.FilterChanged(pattern);
        EXPECT_EQ(face.Status(), std::string("\"") + pattern + "\" is not a valid pattern: all 2 stored files shown");
        EXPECT_EQ(face.core.Cells().Rows(), 2) << pattern;
    }
    // Closed sets, and escaped brackets, are patterns.
    for (const char* pattern : {"*.[t]xt", "[[:alpha:]]*", "\\[*", "[]]"}) {
        face.core.FilterChanged(pattern);
        EXPECT_TRUE(face.core.Filter().Valid()) << pattern;
        EXPECT_EQ(face.Status().find("not a valid"), std::string::npos) << pattern;
    }
    // Esc empties a pattern that is not valid too.
    face.core.FilterChanged("[ab");
    face.core.EscapePressed();
    EXPECT_EQ(face.filterTexts.back(), "");
    EXPECT_EQ(face.Status(), "Ready");
}

TEST(Reports, AnotherPackageOpensWithTheFilterCleared) {
    TestDir dir;
    FakeFace face;
    Open(face, TwoEntries().WriteTo(dir / "first.zuv"));
    face.core.FilterChanged("docs");
    EXPECT_EQ(face.core.Cells().Rows(), 1);
    FixturePackage three = TwoEntries();
    three.Add(StoredFile("c.txt", "c"));
    Open(face, three.WriteTo(dir / "second.zuv"));
    EXPECT_EQ(face.filterTexts, std::vector<std::string>{""});
    EXPECT_EQ(face.core.Filter().Text(), "");
    EXPECT_EQ(face.core.Cells().Rows(), 3);
    EXPECT_EQ(face.Status(), "Ready");
}

}  // namespace
