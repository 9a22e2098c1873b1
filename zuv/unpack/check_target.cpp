// The check of an unpack: every decision the disk would make in an empty destination, from what the
// run itself would have made there, with the failures the system would report. Nothing is written.
#include <unordered_map>

#include "zuv/common/errors.h"
#include "zuv/io/native_file.h"
#include "zuv/unpack/unpack_target.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

enum class Made { Folder, File };
using MadeTree = std::unordered_map<fs::path::string_type, Made>;

class CheckOutput final : public EntryOutput {
public:
    CheckOutput(MadeTree& made, fs::path file) : made_(made), file_(std::move(file)) {}
    void Write(std::span<const std::byte>) override {}
    void Finish() override {}
    void Place() override { made_[file_.native()] = Made::File; }

private:
    MadeTree& made_;
    fs::path file_;
};

class CheckTarget final : public UnpackTarget {
public:
    explicit CheckTarget(fs::path packageFolder) : packageFolder_(std::move(packageFolder)) {}

    void PreparePackageFolder() override { made_[packageFolder_.native()] = Made::Folder; }

    // A file made earlier stops the folders below it, as on disk; the file's creation then fails.
    bool PrepareFolders(const EntryPaths& paths) override {
        ForEachFolderBelow(packageFolder_, paths.folder, [&](const fs::path& folder) {
            auto [at, added] = made_.try_emplace(folder.native(), Made::Folder);
            return added || at->second == Made::Folder;
        });
        return true;
    }

    bool Exists(const fs::path& file) override { return made_.contains(file.native()); }

    std::unique_ptr<EntryOutput> Create(const fs::path& file) override {
        bool folderIsFile = !ForEachFolderBelow(packageFolder_, file.parent_path(), [&](const fs::path& folder) {
            auto at = made_.find(folder.native());
            return at == made_.end() || at->second == Made::Folder;
        });
        if (folderIsFile) throw CannotCreateFile(native::PathText(file), native::NotAFolderError());
        // The temporary file is made, but it cannot be renamed over a folder.
        auto at = made_.find(file.native());
        if (at != made_.end() && at->second == Made::Folder) {
            throw CannotCreateFile(native::PathText(file), native::NamesAFolderError());
        }
        return std::make_unique<CheckOutput>(made_, file);
    }

    // A check runs on one thread and never prepares ahead.
    std::string CreateFailureDetail(const fs::path&) const override { return {}; }
    std::size_t FoldersMade() const override { return 0; }
    void RemoveFoldersMadeAfter(std::size_t) noexcept override {}

private:
    fs::path packageFolder_;
    MadeTree made_;
};

}  // namespace

std::unique_ptr<UnpackTarget> MakeCheckTarget(const fs::path& packageFolder) {
    return std::make_unique<CheckTarget>(packageFolder);
}

}  // namespace zuv
