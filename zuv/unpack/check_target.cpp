// The check of an unpack: every decision the disk would make in an empty destination, from what the
// run itself would have made there, with the failures the system would report. Nothing is written.
//
// It decides on the paths' text alone and asks the system nothing, so that deciding where 100,000
// entries go takes some milliseconds.
#include "zuv/common/errors.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/unpack/path_text_set_internal.h"
#include "zuv/unpack/unpack_target_internal.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

// What the run has made, by path below the package folder. No path is both: no file is made where a
// folder stands (Create refuses it), and no folder where a file stands (PrepareFolders stops there).
struct MadeTree {
    PathTextSet folders;
    PathTextSet files;
};

class CheckOutput final : public EntryOutput {
public:
    // `file` is the text of the paths the output was created for, which outlive it.
    CheckOutput(MadeTree& made, NativeView file, PathTextSet::Hashed hash) : made_(made), file_(file), hash_(hash) {}
    void Write(std::span<const std::byte>) override {}
    void Finish() override {}
    void Place() override { made_.files.insert(file_, hash_); }

private:
    MadeTree& made_;
    NativeView file_;
    PathTextSet::Hashed hash_;
};

class CheckTarget final : public UnpackTarget {
public:
    CheckTarget(const fs::path& packageFolder, std::size_t expectedFiles) : packageFolder_(packageFolder.native()) {
        made_.files.reserve(expectedFiles);
    }

    void PreparePackageFolder() override {}

    // A file made earlier stops the folders below it, as on disk; the file's creation then fails.
    bool PrepareFolders(const EntryPathText& paths) override {
        const NativeView folder = paths.folder();
        if (folder == lastFolder_) return true;
        const bool allFolders = ForEachFolderBelow(packageFolder_, folder, [&](NativeView above) {
            const NativeView key = Below(above);
            if (made_.folders.contains(key)) return true;
            if (made_.files.contains(key)) return false;
            made_.folders.insert(key);
            return true;
        });
        // A folder stays a folder, since no file is made where one stands.
        if (allFolders) lastFolder_ = folder;
        return true;
    }

    bool Exists(const EntryPathText& paths) override {
        const NativeView key = Below(paths.file);
        return made_.files.contains(key) || made_.folders.contains(key);
    }

    std::unique_ptr<EntryOutput> Create(const EntryPathText& paths) override {
        const NativeView folder = paths.folder();
        const bool folderIsFile = folder != lastFolder_ && !ForEachFolderBelow(packageFolder_, folder, [&](NativeView above) {
            return !made_.files.contains(Below(above));
        });
        if (folderIsFile) throw CannotCreateFile(native::PathText(fs::path(paths.file)), native::NotAFolderError());
        // The temporary file is made, but it cannot be renamed over a folder.
        const NativeView key = Below(paths.file);
        const PathTextSet::Hashed hash = PathTextSet::Hash(key);
        if (made_.folders.contains(key, hash)) {
            throw CannotCreateFile(native::PathText(fs::path(paths.file)), native::NamesAFolderError());
        }
        return std::make_unique<CheckOutput>(made_, key, hash);
    }

    // A check runs on one thread and never prepares ahead.
    std::string CreateFailureDetail(const EntryPathText&) const override { return {}; }
    std::size_t FoldersMade() const override { return 0; }
    void RemoveFoldersMadeAfter(std::size_t) noexcept override {}

private:
    // A path's text below the package folder, which every path of the run starts with.
    NativeView Below(NativeView path) const noexcept { return path.substr(packageFolder_.size()); }

    NativeText packageFolder_;
    MadeTree made_;
    // The last folder found to be a folder all the way down from the package folder: most entries
    // share their folder with the one before.
    NativeText lastFolder_;
};

}  // namespace

std::unique_ptr<UnpackTarget> MakeCheckTarget(const fs::path& packageFolder, std::size_t expectedFiles) {
    return std::make_unique<CheckTarget>(packageFolder, expectedFiles);
}

}  // namespace zuv
