#include "zuv/unpack.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

#include "zuv/entry_data.h"
#include "zuv/input_file.h"
#include "zuv/native_file.h"
#include "zuv/output_file.h"
#include "zuv/output_paths.h"
#include "zuv/unpack_target.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

std::span<const PackageEntry> EntriesToHandle(std::span<const PackageEntry> entries, std::int32_t entryCount) {
    std::size_t count = entryCount > 0 ? static_cast<std::size_t>(entryCount) : 0;
    return entries.first(std::min(count, entries.size()));
}

bool Selected(const UnpackOptions& options, const PackageEntry& entry) {
    return !options.selects || options.selects(entry);
}

// The destination as an absolute path, for messages the user can follow. "." components go ("./x" is
// "x"); ".." stay, since a link before them decides where they lead.
fs::path AbsoluteFolder(const fs::path& destination) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(destination, ignored);
    if (absolute.empty()) return destination;
    fs::path folder;
    for (const fs::path& component : absolute) {
        if (component != ".") folder /= component;
    }
    return folder;
}

class Run {
public:
    Run(const InputFile& package, UnpackTarget& target, UnpackObserver* observer, const UnpackOptions& options)
        : package_(package), target_(target), observer_(observer), options_(options) {}

    bool StopRequested() const { return options_.stopRequested && options_.stopRequested(); }

    // False when the run was asked to stop part way through the entry.
    bool Entry(std::int32_t index, const PackageEntry& entry, const fs::path& packageFolder) {
        // Safety first: nothing, not even a folder, is made for a name that would leave the package folder.
        if (IsUnsafeName(entry.Name)) return Skip(index, entry, SkipReason::UnsafeName);
        const EntryPaths paths = EntryOutputPaths(packageFolder, entry.Name);
        if (native::SkipsWindowsUnholdableNames && paths.windowsCannotHold) {
            return Skip(index, entry, SkipReason::WindowsCannotHold);
        }
        if (IsTemporaryName(paths.file.filename())) return Skip(index, entry, SkipReason::TemporaryName);
        // No folder is made, and nothing is looked up, for a file that no system could make: its
        // creation fails below, after its data, as every create failure does.
        const std::optional<Error> pathFailure = OutputPathFailure(paths.file);
        if (!pathFailure && !target_.PrepareFolders(paths)) return Skip(index, entry, SkipReason::Link);
        if (!pathFailure && options_.keepExisting && target_.Exists(paths.file)) {
            return Skip(index, entry, SkipReason::Exists);
        }

        if (observer_) observer_->EntryStarting(index, entry);
        if (entry.HasData()) {
            if (!WriteData(index, entry, paths.file, pathFailure)) return false;
        } else {
            Create(paths.file, pathFailure)->Commit();  // an empty file, emptying one that stood there
        }
        if (observer_) observer_->EntryWritten(index, entry, paths.file);
        return true;
    }

private:
    std::unique_ptr<EntryOutput> Create(const fs::path& file, const std::optional<Error>& pathFailure) {
        if (pathFailure) throw *pathFailure;
        return target_.Create(file);
    }

    bool Skip(std::int32_t index, const PackageEntry& entry, SkipReason reason) {
        if (observer_) observer_->EntrySkipped(index, entry, reason);
        return true;
    }

    bool WriteData(std::int32_t index, const PackageEntry& entry, const fs::path& file,
                   const std::optional<Error>& pathFailure) {
        // The output file is made before decoding only so that data can stream to it. When it cannot be
        // made, decoding still runs first, so that damaged data reports "Error" ahead of the create
        // failure, exactly as when the file was created only after the whole entry had been decoded.
        std::unique_ptr<EntryOutput> out;
        std::optional<Error> createFailure;
        try {
            out = Create(file, pathFailure);
        } catch (const Error& failure) {
            createFailure = failure;
        }
        const bool checking = options_.mode == UnpackMode::Check;
        InflateOutcome outcome = InflateEntry(
            package_, entry,
            [&](std::span<const std::byte> bytes) {
                // Asked before each piece, so that an entry whose last piece has come is completed.
                if (StopRequested()) return false;
                if (out) {
                    out->Write(bytes);
                    if (observer_) observer_->BytesWritten(bytes.size());
                }
                return true;
            },
            checking);
        if (outcome.stopped) return false;  // `out` goes without a trace
        if (createFailure) throw *createFailure;
        out->Commit();
        if (outcome.damage && observer_) observer_->DamageTolerated(index, entry, *outcome.damage);
        return true;
    }

    const InputFile& package_;
    UnpackTarget& target_;
    UnpackObserver* observer_;
    const UnpackOptions& options_;
};

}  // namespace

UnpackOutcome Unpack(const fs::path& package, std::span<const PackageEntry> entries, std::int32_t entryCount,
                     const fs::path& destination, UnpackObserver* observer, const UnpackOptions& options) {
    const fs::path absoluteDestination = AbsoluteFolder(destination);
    const fs::path packageFolder = PackageFolder(absoluteDestination, package);

    const InputFile packageFile = InputFile::OpenForStream(package);
    std::unique_ptr<UnpackTarget> target = options.mode == UnpackMode::Check
                                               ? MakeCheckTarget(packageFolder)
                                               : MakeDiskTarget(packageFolder, packageFolder == absoluteDestination);
    target->PreparePackageFolder();
    if (observer) observer->PackageFolderReady(packageFolder);

    Run run(packageFile, *target, observer, options);
    std::int32_t index = 0;
    for (const PackageEntry& entry : EntriesToHandle(entries, entryCount)) {
        const std::int32_t i = index++;
        bool stopped = run.StopRequested();
        if (!stopped && Selected(options, entry)) {
            try {
                stopped = !run.Entry(i, entry, packageFolder);
            } catch (const Error& failure) {
                if (!options.continueAfterFailure) throw;
                if (observer) observer->EntryFailed(i, entry, failure);
            }
        }
        if (stopped) {
            if (observer) observer->Stopped();
            return UnpackOutcome::Stopped;
        }
    }
    return UnpackOutcome::Completed;
}

std::uint64_t UnpackTotalBytes(std::span<const PackageEntry> entries, std::int32_t entryCount,
                               const UnpackOptions& options) {
    std::uint64_t total = 0;
    for (const PackageEntry& entry : EntriesToHandle(entries, entryCount)) {
        if (entry.HasData() && Selected(options, entry) && !IsUnsafeName(entry.Name)) total += entry.Size;
    }
    return total;
}

}  // namespace zuv
