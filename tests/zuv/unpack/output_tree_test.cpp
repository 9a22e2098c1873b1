// The output tree is the tree an unpack makes: the same files, each holding the entry the tree names,
// the same skipped names and the same entries failing, without a byte of stored data read.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/unpack_fixture.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/unpack/output_tree.h"

namespace zuv {
namespace {

using namespace unpack_fixture;

struct Decided {
    std::map<std::string, std::uint32_t> files;  // path -> entry
    std::vector<std::pair<std::uint32_t, SkipReason>> skipped;
    std::vector<std::uint32_t> failed;
};

struct Counting : UnpackObserver {
    Decided decided;
    void EntrySkipped(std::int32_t index, const PackageEntry&, SkipReason reason) override {
        decided.skipped.emplace_back(static_cast<std::uint32_t>(index), reason);
    }
    void EntryFailed(std::int32_t index, const PackageEntry&, const Error&) override {
        decided.failed.push_back(static_cast<std::uint32_t>(index));
    }
};

Decided FromTree(const OutputTree& tree) {
    Decided decided;
    for (const OutputTree::File& file : tree.files()) decided.files[std::string(tree.path(file))] = file.entry;
    for (const auto& skip : tree.skipped()) decided.skipped.emplace_back(skip.entry, skip.reason);
    for (const auto& fail : tree.failed()) decided.failed.push_back(fail.entry);
    return decided;
}

// Each entry's content is its index, so that the file on disk names the entry that won.
FixtureEntry Numbered(std::string name, int index) { return StoredFile(std::move(name), std::to_string(index)); }

FixturePackage Numbered(std::vector<std::string> names) {
    std::vector<FixtureEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) entries.push_back(Numbered(names[i], static_cast<int>(i)));
    return PackageOf(std::move(entries));
}

const std::vector<std::vector<std::string>> Cases = {
    {"b/x", "a", "c/d/e"},
    {"a\\b", "a/b", "./a//b", "c"},
    {"a", "a/b", "a/b/c"},
    {"a/b", "a", "a/b"},
    {"../up", "ok", "C:/x", "/abs", "d/..", "x/.zuv-0123456789abcdef.part"},
    {"a/", "", ".", "sub/."},
    {std::string(256, 'n'), "fine"},
    {"caf\xE9/men\xFC", "CON", "x.", "A", "a"},
};

TEST(OutputTree, IsTheTreeThatAnUnpackMakes) {
    for (const auto& names : Cases) {
        SCOPED_TRACE(names.front());
        TestDir dir;
        const fs::path package = Numbered(names).WriteTo(dir / "pkg.zuv");
        auto table = ReadPackageTable(package);
        ASSERT_TRUE(table);

        const OutputTree tree = MakeOutputTree(package, table->Entries, dir / "out");
        for (std::size_t i = 1; i < tree.files().size(); ++i) {
            EXPECT_LT(tree.path(tree.files()[i - 1]), tree.path(tree.files()[i]));
        }

        Counting observer;
        UnpackOptions options;
        options.continueAfterFailure = true;
        Unpack(package, table->Entries, table->EntryCount, dir / "out", &observer, options);
        for (const std::string& key : testing::FilesBelow(dir / "out" / "pkg")) {
            observer.decided.files[key] = static_cast<std::uint32_t>(std::stoul(ReadFileBytes(dir / "out" / "pkg" / fs::path(std::u8string(key.begin(), key.end())))));
        }
        const Decided fromTree = FromTree(tree);
        EXPECT_EQ(fromTree.files, observer.decided.files);
        EXPECT_EQ(fromTree.skipped, observer.decided.skipped);
        EXPECT_EQ(fromTree.failed, observer.decided.failed);
        for (const auto& [path, entry] : fromTree.files) {
            ASSERT_NE(tree.Find(path), nullptr);
            EXPECT_EQ(tree.Find(path)->entry, entry);
        }
    }
}

TEST(OutputTree, NamesTheWinnerTheSkippedAndTheFailed) {
    TestDir dir;
    const fs::path package = Numbered({"a\\b", "../x", "a/b", "a/b/c", "z"}).WriteTo(dir / "pkg.zuv");
    const OutputTree tree = MakeOutputTree(package, ReadPackageTable(package)->Entries, dir.path());
    const Decided decided = FromTree(tree);
    EXPECT_EQ(decided.files, (std::map<std::string, std::uint32_t>{{"a/b", 2}, {"z", 4}}));
    ASSERT_EQ(decided.skipped.size(), 1u);
    EXPECT_EQ(decided.skipped[0], std::make_pair(1u, SkipReason::UnsafeName));
    ASSERT_EQ(tree.failed().size(), 1u);
    EXPECT_EQ(tree.failed()[0].entry, 3u);
    EXPECT_NE(std::string(tree.failed()[0].failure.what()).find("Cannot create file"), std::string::npos);
    EXPECT_EQ(tree.Find("a"), nullptr);
    EXPECT_EQ(tree.Find("a\\b"), nullptr);
}

TEST(OutputTree, ReadsNoStoredData) {
    TestDir dir;
    FixtureEntry damaged = StoredFile("bad", "content that is damaged");
    damaged.stored = "not a zlib stream at all";
    const fs::path package = PackageOf({damaged, StoredFile("good", "g")}).WriteTo(dir / "pkg.zuv");
    const OutputTree tree = MakeOutputTree(package, ReadPackageTable(package)->Entries, dir.path());
    ASSERT_EQ(tree.files().size(), 2u);
    EXPECT_EQ(tree.path(tree.files()[0]), "bad");
    EXPECT_TRUE(tree.failed().empty());
}

}  // namespace
}  // namespace zuv
