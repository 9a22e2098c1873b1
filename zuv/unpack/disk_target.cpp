// Unpacking to disk: folders made once each, never written through a link, output files whole or not
// at all (output_file_internal.h).
//
// A folder that the run makes below the package folder stands under a temporary name until the run
// ends (where the system allows it, native::HidesNewFolders): its files, and the folders in it, are
// made under their own names from the start, since nobody sees them before the folder gets its name.
// That saves each new file its temporary name and rename. A killed run leaves the folder under its
// temporary name, for the next run's sweep. A run that ends in a failure or a stop still names it,
// once the entries after that one have left nothing. The package folder itself stands under its name
// from the start.
#include <optional>
#include <string>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zuv/common/errors.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/io/output_file_internal.h"
#include "zuv/unpack/unpack_target_internal.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

class DiskOutput final : public EntryOutput {
public:
    explicit DiskOutput(const fs::path& file) : file_(file) {}
    DiskOutput(const fs::path& file, const fs::path& at, bool namedFromTheStart) : file_(file, at, namedFromTheStart) {}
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
        if (!native::InspectPath(At(file), kind, osError)) throw CannotCreateFile(native::PathText(file), osError);
        return kind != native::PathKind::Missing;
    }

    std::unique_ptr<EntryOutput> Create(const EntryPathText& paths) override { return Make(fs::path(paths.file), false); }
    std::unique_ptr<EntryOutput> CreateAtFreePath(const EntryPathText& paths) override {
        return Make(fs::path(paths.file), true);
    }

    void RevealFolders() override {
        const std::vector<Hidden> hidden = std::exchange(hidden_, {});
        {
            std::lock_guard<std::mutex> lock(mutex_);
            hiddenAt_.clear();
        }
        std::optional<Error> failure;
        for (const Hidden& folder : hidden) {
            int osError = 0;
            if (!Reveal(folder.at, folder.folder, osError) && !failure) {
                failure = CannotCreateFile(native::PathText(folder.folder), osError);
            }
            native::Close(folder.hold);
        }
        if (failure) throw *failure;
    }

    std::string CreateFailureDetail(const EntryPathText& paths) const override {
        if (!folderFailure_ || !IsBelow(paths.file, folderFailure_->folder)) return {};
        return "cannot make the folder " + PathAndReason(native::PathText(folderFailure_->folder), folderFailure_->osError);
    }

    std::size_t FoldersMade() const override { return made_.size(); }

    void RemoveFoldersMadeAfter(std::size_t count) noexcept override {
        while (made_.size() > count) {
            native::RemoveEmptyFolder(At(made_.back()));
            ready_.erase(made_.back().native());
            made_.pop_back();
        }
    }

private:
    enum class Level { Ready, Link, Blocked };

    // At most this many folders stand under temporary names at once, each held open; the folders made
    // after them are made under their own names.
    static constexpr std::size_t MaxHidden = 256;

    struct Hidden {
        fs::path folder;  // its own name
        fs::path at;  // its temporary name
        native::Handle hold;
    };

    std::unique_ptr<EntryOutput> Make(const fs::path& file, bool freePath) {
        // A run killed earlier may have left temporary files here; one sweep per folder and run, done
        // before any file of this run is made in the folder.
        // A folder this run made holds none.
        const fs::path folder = file.parent_path();
        fs::path at;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            SweepOnce(folder);
            at = AtLocked(file);
        }
        if (at == file) return std::make_unique<DiskOutput>(file);
        return std::make_unique<DiskOutput>(file, at, freePath);
    }

    // Under mutex_.
    void SweepOnce(const fs::path& folder) {
        if (swept_.insert(folder.native()).second && !madeHere_.contains(folder.native())) {
            RemoveStaleTemporaries(folder);
        }
    }

    // Where `path` stands on disk: below a folder under a temporary name, or at itself.
    fs::path At(const fs::path& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        return AtLocked(path);
    }
    fs::path AtLocked(const fs::path& path) const {
        if (hiddenAt_.empty()) return path;
        if (auto it = hiddenAt_.find(path.native()); it != hiddenAt_.end()) return it->second;
        if (auto it = hiddenAt_.find(path.parent_path().native()); it != hiddenAt_.end()) return it->second / path.filename();
        return path;
    }

    // Gives a folder under a temporary name its own name. Where another run has made a folder of that
    // name meanwhile, what this one made moves into it.
    static bool Reveal(const fs::path& at, const fs::path& folder, int& osError) {
        if (native::MoveToFreeName(at, folder, osError)) return true;
        native::PathKind kind;
        int ignored = 0;
        if (native::InspectPath(at, kind, ignored) && kind == native::PathKind::Missing) return true;  // removed, empty
        if (!native::AlreadyExists(osError)) return false;
        return MoveInto(at, folder, osError);
    }

    static bool MoveInto(const fs::path& from, const fs::path& to, int& osError) {
        std::error_code error;
        std::vector<fs::path> items;
        for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) items.push_back(it->path());
        if (error) {
            osError = error.value();
            return false;
        }
        for (const fs::path& item : items) {
            const fs::path target = to / item.filename();
            if (native::MoveToFreeName(item, target, osError)) continue;
            if (!native::AlreadyExists(osError)) return false;
            native::PathKind mine, theirs;
            if (!native::InspectPath(item, mine, osError) || !native::InspectPath(target, theirs, osError)) return false;
            const bool merged = mine == native::PathKind::Folder && theirs == native::PathKind::Folder
                                    ? MoveInto(item, target, osError)
                                    : native::MoveIntoPlace(item, target, osError);
            if (!merged) return false;
        }
        native::RemoveEmptyFolder(from);
        return true;
    }

    // Makes `folder`, under a temporary name where that pays: below the package folder, where no
    // folder of this run under a temporary name already hides it. Empty, with osError set, when it
    // cannot be made.
    fs::path MakeAt(const fs::path& folder, int& osError) {
        const fs::path parent = folder.parent_path();
        const fs::path parentAt = At(parent);
        if (parentAt != parent) {
            fs::path at = parentAt / folder.filename();
            return native::MakeFolder(at, osError) ? at : fs::path();
        }
        if (native::HidesNewFolders && hidden_.size() < MaxHidden && IsBelow(folder.native(), packageFolder_)) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                SweepOnce(parent);  // before the first of this run's temporary names there
            }
            while (true) {
                fs::path at = TemporaryPathIn(parent);
                if (!native::MakeFolder(at, osError)) {
                    if (native::AlreadyExists(osError)) continue;  // another name, once more
                    return {};
                }
                const native::Handle hold = native::HoldFolder(at);
                if (hold != native::InvalidHandle) {
                    hidden_.push_back({folder, at, hold});
                    return at;
                }
                // Swept by another run in the moment before the hold, or not to be held: made under
                // its own name instead.
                native::RemoveEmptyFolder(at);
                break;
            }
        }
        return native::MakeFolder(folder, osError) ? folder : fs::path();
    }

    // Makes `folder` when nothing stands there. Blocked: something that is no folder stands there, or
    // the folder cannot be made (remembered for the failure that follows).
    Level Ensure(const fs::path& folder, const fs::path& file) {
        native::PathKind kind = Inspect(At(folder), folder, file);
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
            kind = Inspect(At(folder), folder, file);  // made meanwhile by another run: look again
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
        if (const fs::path at = MakeAt(folder, osError); !at.empty()) {
            made_.push_back(folder);
            std::lock_guard<std::mutex> lock(mutex_);
            madeHere_.insert(folder.native());
            if (at != folder) hiddenAt_.emplace(folder.native(), at);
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

    // A folder that cannot be looked at could be a link: nothing is written below it. `at`: where
    // `folder` stands on disk.
    static native::PathKind Inspect(const fs::path& at, const fs::path& folder, const fs::path& file) {
        native::PathKind kind;
        int osError = 0;
        if (!native::InspectPath(at, kind, osError)) {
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
    std::vector<fs::path> made_;  // the folders this run made, in order, by their own names
    std::vector<Hidden> hidden_;  // the folders under temporary names, in the order made
    std::mutex mutex_;
    std::unordered_set<fs::path::string_type> swept_;  // under mutex_
    std::unordered_set<fs::path::string_type> madeHere_;  // made_ as a set, under mutex_
    // Under mutex_: where each folder made in a folder under a temporary name stands, by its own name.
    std::unordered_map<fs::path::string_type, fs::path> hiddenAt_;
    std::optional<FolderFailure> folderFailure_;
};

}  // namespace

std::unique_ptr<UnpackTarget> MakeDiskTarget(const fs::path& packageFolder, bool packageFolderIsDestination) {
    return std::make_unique<DiskTarget>(packageFolder, packageFolderIsDestination);
}

}  // namespace zuv
