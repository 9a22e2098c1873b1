// Where the unpack engine puts what it makes: the disk, or a check that decides every entry as the
// disk would into an empty destination, and writes nothing.
//
// Both targets make the same decisions from the same rules (output_paths.h); what only the disk can
// tell (a file in the way, a link) the check knows from what the run itself would have made.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "zuv/unpack/output_paths.h"

namespace zuv {

// What an entry is written to. Write and Finish may run on any one thread; Place on the run's own.
class EntryOutput {
public:
    virtual ~EntryOutput() = default;  // an output that was not placed leaves nothing
    virtual void Write(std::span<const std::byte> bytes) = 0;
    // Completes the data. Throws "Stream write error" when a delayed write failed.
    virtual void Finish() = 0;
    // Puts the finished file at its path. Throws "Cannot create file "%s". %s".
    virtual void Place() = 0;
    // On a worker, after Finish: puts the file at its path at once where nothing stands there and the
    // system can do so without a temporary name, so that the run's own thread has no more to do for
    // it. False when it did not; Place then puts it there as always, and tells any failure. Throws
    // "Stream write error" as Finish does.
    // An output put there so and destroyed before Place takes the file away again.
    virtual bool PlaceIfNew() { return false; }
};

class UnpackTarget {
public:
    virtual ~UnpackTarget() = default;
    // Makes the package folder, which stays even when no entry is written.
    virtual void PreparePackageFolder() = 0;
    // Makes the folders of an entry's path. False when a link stands at the package folder or at one
    // of those folders: nothing may be written through it. A folder that cannot be made is no failure
    // here; the creation of the output file fails next.
    virtual bool PrepareFolders(const EntryPathText& paths) = 0;
    // Whether anything stands at the output path.
    virtual bool Exists(const EntryPathText& paths) = 0;
    // Throws "Cannot create file "%s". %s". The engine has refused the paths of OutputPathFailure().
    // Safe to call from several threads at once, while the run's own thread goes on preparing folders.
    // `paths` outlive the output.
    virtual std::unique_ptr<EntryOutput> Create(const EntryPathText& paths) = 0;
    // The same for a file whose path no earlier entry still to be placed shares, so that whatever
    // stands there is the run's own or was there before it: the target may then name the file at once
    // where nobody can see it before the run ends (a folder under a temporary name).
    virtual std::unique_ptr<EntryOutput> CreateAtFreePath(const EntryPathText& paths) { return Create(paths); }
    // What the user should know about a failure to create the file: a folder above it that this run
    // could not make, whose cause the system's reason for the file can hide. Empty when there is none.
    virtual std::string CreateFailureDetail(const EntryPathText& paths) const = 0;

    // The folders this run has made so far, counted; and the removal of those made after `count`, the
    // empty ones, newest first, when entries that a run prepared ahead will not be written after all.
    virtual std::size_t FoldersMade() const = 0;
    virtual void RemoveFoldersMadeAfter(std::size_t count) noexcept = 0;
    // Once no entry is written any more: gives the folders that the run made under temporary names
    // their own names, with all in them. Throws "Cannot create file "%s". %s" for a folder that
    // cannot have its name; it is then left to the sweep of the next run.
    virtual void RevealFolders() {}
};

// `packageFolderIsDestination`: the package folder is the folder the user named (the package's folder
// name is empty or "."), which may be a link.
std::unique_ptr<UnpackTarget> MakeDiskTarget(const std::filesystem::path& packageFolder, bool packageFolderIsDestination);
// `expectedFiles`: how many files the run may make at most, so that the check makes room for them at once.
std::unique_ptr<UnpackTarget> MakeCheckTarget(const std::filesystem::path& packageFolder, std::size_t expectedFiles);

// Calls `visit` with each folder from the one below `packageFolder` down to `folder`, in that order,
// until it returns false; false when it did. `folder` is `packageFolder` or a path below it, as
// EntryOutputPathText makes them.
template <typename Visit>
bool ForEachFolderBelow(NativeView packageFolder, NativeView folder, Visit&& visit) {
    auto isSeparator = [](std::filesystem::path::value_type c) {
        return c == std::filesystem::path::preferred_separator || c == std::filesystem::path::value_type('/');
    };
    std::size_t at = packageFolder.size();
    while (at < folder.size()) {
        while (at < folder.size() && isSeparator(folder[at])) ++at;
        while (at < folder.size() && !isSeparator(folder[at])) ++at;
        if (!visit(folder.substr(0, at))) return false;
    }
    return true;
}

// A set of native path texts that looks texts up without a copy.
struct NativeTextHash {
    using is_transparent = void;
    std::size_t operator()(NativeView text) const noexcept { return std::hash<NativeView>{}(text); }
};
using NativeTextSet = std::unordered_set<NativeText, NativeTextHash, std::equal_to<>>;
template <typename Value>
using NativeTextMap = std::unordered_map<NativeText, Value, NativeTextHash, std::equal_to<>>;

}  // namespace zuv
