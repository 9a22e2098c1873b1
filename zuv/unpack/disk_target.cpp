// Unpacking to disk: folders made once each, never written through a link, output files whole or not
// at all (output_file.h).
#include <optional>
#include <string>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "zuv/common/errors.h"
#include "zuv/io/native_file.h"
#include "zuv/io/output_file.h"
#include "zuv/unpack/unpack_target.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

class DiskOutput final : public EntryOutput {
public:
    explicit DiskOutput(const fs::path& file) : file_(file) {}
    void Write(std::span<const std::byte> bytes) override { file_.Write(bytes); }
    void Finish() override { file_.Finish(); }
    void Place() override { file_.Place(); }
    bool PlaceIfNew() override { return file_.PlaceIfNew(); }

private:
    OutputFile file_;
};

class DiskTarget final : public UnpackTarget {
public:
    DiskTarget(fs::path packageFolder, bool packageFolderIsDestination)
        : packageFolder_(std::move(packageFolder)), packageFolderIsDestination_(packageFolderIsDestination) {}

    // The package folder is made with every missing folder above it: the destination and the folders
    // above it are the user's to choose, links or not.
    void PreparePackageFolder() override {
        if (packageFolderIsDestination_) {
            native::PathKind kind;
            int osError = 0;
            if (native::InspectPath(packageFolder_, kind, osError) && kind == native::PathKind::Missing) {
                MakeWithParents(packageFolder_);
            }
            ready_.insert(packageFolder_.native());
            return;
        }
        // A folder that cannot be looked at is tried again by the first entry, which fails on it.
        try {
            linkAtPackageFolder_ = Ensure(packageFolder_, packageFolder_) == Level::Link;
        } catch (const Error&) {
        }
    }

    bool PrepareFolders(const EntryPathText& paths) override {
        if (linkAtPackageFolder_) return false;
        if (ready_.contains(paths.folder())) return true;
        const fs::path file(paths.file);
        if (!ready_.contains(packageFolder_.native())) {
            Level level = Ensure(packageFolder_, file);
            if (level == Level::Link) linkAtPackageFolder_ = true;
            if (level != Level::Ready) return level != Level::Link;
        }
        bool throughLink = false;
        ForEachFolderBelow(packageFolder_.native(), paths.folder(), [&](NativeView folder) {
            if (ready_.contains(folder)) return true;
            Level level = Ensure(fs::path(folder), file);
            throughLink = level == Level::Link;
            return level == Level::Ready;
        });
        return !throughLink;
    }

    bool Exists(const EntryPathText& paths) override {
        const fs::path file(paths.file);
        native::PathKind kind;
        int osError = 0;
        if (!native::InspectPath(file, kind, osError)) throw CannotCreateFile(native::PathText(file), osError);
        return kind != native::PathKind::Missing;
    }

    std::unique_ptr<EntryOutput> Create(const EntryPathText& paths) override {
        const fs::path file(paths.file);
        // A run killed earlier may have left temporary files here; one sweep per folder and run, done
        // before any file of this run is made in the folder.
        // A folder this run made holds none.
        const fs::path folder = file.parent_path();
        {
            std::lock_guard<std::mutex> lock(sweeping_);
            if (swept_.insert(folder.native()).second && !madeHere_.contains(folder.native())) {
                RemoveStaleTemporaries(folder);
            }
        }
        return std::make_unique<DiskOutput>(file);
    }

    std::string CreateFailureDetail(const EntryPathText& paths) const override {
        if (!folderFailure_ || !IsBelow(paths.file, folderFailure_->folder)) return {};
        return "cannot make the folder " + PathAndReason(native::PathText(folderFailure_->folder), folderFailure_->osError);
    }

    std::size_t FoldersMade() const override { return made_.size(); }

    void RemoveFoldersMadeAfter(std::size_t count) noexcept override {
        while (made_.size() > count) {
            native::RemoveEmptyFolder(made_.back());
            ready_.erase(made_.back().native());
            made_.pop_back();
        }
    }

private:
    enum class Level { Ready, Link, Blocked };

    // Makes `folder` when nothing stands there. Blocked: something that is no folder stands there, or
    // the folder cannot be made (remembered for the failure that follows).
    Level Ensure(const fs::path& folder, const fs::path& file) {
        native::PathKind kind = Inspect(folder, file);
        if (kind == native::PathKind::Missing) {
            const bool made = folder == packageFolder_ ? MakeWithParents(folder) : MakeOne(folder);
            if (made) {
                ready_.insert(folder.native());
                return Level::Ready;
            }
            if (!folderFailure_ || folderFailure_->folder != folder || !native::AlreadyExists(folderFailure_->osError)) {
                return Level::Blocked;
            }
            folderFailure_.reset();
            kind = Inspect(folder, file);  // made meanwhile by another run: look again
        }
        if (kind == native::PathKind::Folder) {
            ready_.insert(folder.native());
            return Level::Ready;
        }
        return kind == native::PathKind::Link ? Level::Link : Level::Blocked;
    }

    // False with the failure remembered for the creation of the file that follows.
    bool MakeOne(const fs::path& folder) {
        int osError = 0;
        if (native::MakeFolder(folder, osError)) {
            made_.push_back(folder);
            std::lock_guard<std::mutex> lock(sweeping_);
            madeHere_.insert(folder.native());
            return true;
        }
        folderFailure_ = FolderFailure{folder, osError};
        return false;
    }

    bool MakeWithParents(const fs::path& folder) {
        if (MakeOne(folder)) return true;
        const fs::path parent = folder.parent_path();
        if (!native::ParentMissing(folderFailure_->osError) || parent.empty() || parent == folder) return false;
        if (!MakeWithParents(parent) && !native::AlreadyExists(folderFailure_->osError)) return false;
        return MakeOne(folder);
    }

    // A folder that cannot be looked at could be a link: nothing is written below it.
    static native::PathKind Inspect(const fs::path& folder, const fs::path& file) {
        native::PathKind kind;
        int osError = 0;
        if (!native::InspectPath(folder, kind, osError)) {
            throw CannotCreateFile(native::PathText(file), osError)
                .WithDetail("cannot look at the folder " + PathAndReason(native::PathText(folder), osError));
        }
        return kind;
    }

    static bool IsBelow(NativeView text, const fs::path& folder) {
        const auto& prefix = folder.native();
        return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
               (text[prefix.size()] == fs::path::preferred_separator || prefix.back() == fs::path::preferred_separator);
    }

    struct FolderFailure {
        fs::path folder;
        int osError;
    };

    fs::path packageFolder_;
    bool packageFolderIsDestination_;
    bool linkAtPackageFolder_ = false;
    NativeTextSet ready_;  // real folders, made or found by this run
    std::vector<fs::path> made_;  // the folders this run made, in order
    std::mutex sweeping_;
    std::unordered_set<fs::path::string_type> swept_;  // under sweeping_
    std::unordered_set<fs::path::string_type> madeHere_;  // made_ as a set, under sweeping_
    std::optional<FolderFailure> folderFailure_;
};

}  // namespace

std::unique_ptr<UnpackTarget> MakeDiskTarget(const fs::path& packageFolder, bool packageFolderIsDestination) {
    return std::make_unique<DiskTarget>(packageFolder, packageFolderIsDestination);
}

}  // namespace zuv
