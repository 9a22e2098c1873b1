// What a new package will hold: the files below the folders and the files that the user names, each
// with the stored name it gets, in the order it is stored.
//
// A named folder is stored with every file below it, under names relative to the folder's parent
// ("data" gives "data/maps/a.map"); a named file under its own name. The sources are sorted by their
// stored names, byte by byte, so that the same tree always gives the same package.
//
// Everything that would make a package that cannot be unpacked as the tree it came from is refused
// with a PackageWriteError before anything is written: a name that the stored text cannot represent,
// one longer than the format holds, one that an extractor would skip as unsafe or split at a "\", two
// inputs stored under one name, a file of 4 GiB or more. What the format cannot store at all is passed
// over and told: empty folders, links found inside a folder, anything that is not a file or a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zuv {

struct PackageSource {
    std::string storedName;        // the stored bytes: 8-bit text, "/" between folders
    // The file whose content is stored, canonical, as the system's own text: a path object per source
    // would hold each of its components apart, several times the text itself.
    std::filesystem::path::string_type file;
    std::uint64_t size = 0;        // its size when it was found
};

enum class PassedOver {
    EmptyFolder,  // a folder holding nothing: a package stores files only
    Link,         // a symbolic link inside a named folder; links are followed only where named
    NotAFile,     // a device, a pipe or a socket
};

// The text of a reason, for the faces' warnings.
const char* PassedOverText(PassedOver reason);

using PassedOverNotice = std::function<void(const std::filesystem::path& path, PassedOver reason)>;

// The sources of `inputs`, each taken relative to `base` (as `-C` gives it) unless absolute. A named
// input that does not exist, or a folder that cannot be read, throws; so does every refusal above.
std::vector<PackageSource> CollectPackageSources(std::span<const std::filesystem::path> inputs,
                                                 const std::filesystem::path& base, const PassedOverNotice& notice);

}  // namespace zuv
