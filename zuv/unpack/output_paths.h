// Where an unpacked stored file goes.
//
// destination / <package folder name> / <stored name>, where the package folder name is the package's
// file name cut at its last "." and every "/" or "\" of a stored name separates folders, on every
// platform, so one package gives the same tree everywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zuv/common/entry_notices.h"
#include "zuv/common/errors.h"

namespace zuv {

// The package's file name without its extension, cut from its last "." on ("a.b.zuv" -> "a.b",
// "data" -> "data", ".zuv" -> "").
std::filesystem::path PackageFolderName(const std::filesystem::path& package);

// destination / PackageFolderName(package); the destination itself when that name is empty or ".", so
// that the files go straight into the destination. Throws before anything is made when the name is ".."
// or one that Windows reads as ".." ("...", ".. "): such a folder would lie outside the destination. On
// Windows it also throws for a name that Windows cannot hold ("con.zuv" would unpack into the console).
std::filesystem::path PackageFolder(const std::filesystem::path& destination, const std::filesystem::path& package);

// A file or folder name that Windows cannot hold as it is: a reserved device name, alone or with any
// extension ("CON", "aux.txt", "COM1.log", "nul .x"), a name ending in "." or " " (Windows drops those,
// so "a." and "a " would overwrite "a"), or one with a control character or one of <>:"|?* (":" also
// names a stream). The rule is the same on every system; only Windows builds skip such names
// (native::SkipsWindowsUnholdableNames), the others write them as they are.
bool WindowsCannotHold(std::basic_string_view<std::filesystem::path::value_type> component);

struct EntryPaths {
    std::filesystem::path folder;  // the entry's folder: the package folder or a folder below it
    std::filesystem::path file;    // the output file; for an empty name or one ending in a separator, a folder
    // On Windows: a component below the package folder is one WindowsCannotHold() refuses. Other
    // systems write such names, so they spend no time on the question and leave it false.
    bool windowsCannotHold = false;
};

// The entry's folder and output file below `packageFolder`. Empty and "." components add nothing to
// the folder. The caller rejects unsafe names first.
EntryPaths EntryOutputPaths(const std::filesystem::path& packageFolder, std::string_view storedName);

using NativeText = std::filesystem::path::string_type;
using NativeView = std::basic_string_view<std::filesystem::path::value_type>;

// The same paths as the system's native text in one string, the form the engine keeps for every entry:
// a path object costs more to make than all of an entry's other decisions, so one is made only where
// the system is asked.
struct EntryPathText {
    NativeText file;
    std::size_t folderLength = 0;  // the folder is the file's text up to here
    std::size_t nameStart = 0;  // the file's own name starts here (after the folder's separator)
    bool windowsCannotHold = false;

    NativeView folder() const noexcept { return NativeView(file).substr(0, folderLength); }
    NativeView fileName() const noexcept { return NativeView(file).substr(nameStart); }
};
EntryPathText EntryOutputPathText(NativeView packageFolder, std::string_view storedName);

// Decides, before the system is asked, the output paths that no system could make a file at, with the
// failure the file's creation would meet there: "Cannot create file "<file>". <reason>" for a path that
// names a folder (an empty file name, ".", a name ending in a separator) or a name or path longer than
// the system takes (counting the temporary file made beside it). The engine asks it once per entry, for
// the disk and the check alike, so that they fail alike.
std::optional<Error> OutputPathFailure(const EntryPathText& paths);

// Why unpacking passes an entry over for its stored name alone, whatever the destination holds, in the
// order the engine asks: an unsafe name; on Windows, a name that Windows cannot hold; the name of
// unpacking's own temporary files. Nullopt for a name that is written (unless a link on its path, or
// an existing file kept, stops it there). For a program that tells what an unpack would do.
std::optional<SkipReason> NameSkipReason(std::string_view storedName);
// The same for a name whose unsafety and output paths are known: the engine's own decision, which the
// overload above makes too. `paths` is not looked at when `unsafe`.
std::optional<SkipReason> NameSkipReason(bool unsafe, const EntryPathText& paths);

}  // namespace zuv
