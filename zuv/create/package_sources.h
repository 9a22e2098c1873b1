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
// A file's kind is told before its name, so that what is passed over never stops the package; a
// folder's name stops it only where a file below the folder is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zuv/create/text_arena.h"

namespace zuv {

// One source as PackageSources hands it over: views into their arena, valid while they live.
struct PackageSource {
    std::string_view storedName;   // the stored bytes: 8-bit text, "/" between folders
    std::uint64_t size = 0;        // its size when it was found
};

// The sources of a package, in the order they are stored. Their names and paths are held in one arena,
// not as an object per file with strings of its own: 100,000 files take a few megabytes.
class PackageSources {
public:
    using NativeText = std::basic_string_view<std::filesystem::path::value_type>;

    std::size_t size() const noexcept { return rows_.size(); }
    bool empty() const noexcept { return rows_.empty(); }
    PackageSource operator[](std::size_t index) const noexcept { return {rows_[index].StoredName(), rows_[index].size}; }
    // The file whose content is stored, canonical.
    std::filesystem::path File(std::size_t index) const;

    class Iterator {
    public:
        Iterator(const PackageSources& sources, std::size_t index) : sources_(&sources), index_(index) {}
        PackageSource operator*() const { return (*sources_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const = default;

    private:
        const PackageSources* sources_;
        std::size_t index_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

    // A file below the folder `root` (canonical, kept once however many files lie below it), at
    // `relative` from there (empty for the root itself).
    void Add(std::string_view storedName, std::size_t root, NativeText relative, std::uint64_t size);
    std::size_t AddRoot(NativeText root);
    // Sorted by stored name, byte by byte; the index of the first of two sources stored under one name, if any.
    std::optional<std::size_t> Sort();

private:
    // 32 bytes: texts as a pointer and a length each (a stored name is below 64 KiB, a path in the
    // system's own limit), a size below 4 GiB (larger files are refused).
    struct Row {
        const char* storedName;
        const std::filesystem::path::value_type* relative;
        std::uint16_t storedNameLength;
        std::uint16_t relativeLength;
        std::uint32_t size;
        std::uint32_t root;

        std::string_view StoredName() const { return {storedName, storedNameLength}; }
        NativeText Relative() const { return {relative, relativeLength}; }
    };

    std::deque<Row> rows_;  // a deque: growing moves no row
    std::vector<NativeText> roots_;
    TextArena<char> names_;
    TextArena<std::filesystem::path::value_type> paths_;
};

enum class PassedOver {
    EmptyFolder,  // a folder holding nothing: a package stores files only
    Link,         // a symbolic link inside a named folder; links are followed only where named
    NotAFile,     // a device, a pipe or a socket
};

// Returns the text of a reason, for a program's warnings. The text is static; the caller owns nothing.
const char* PassedOverText(PassedOver reason);

using PassedOverNotice = std::function<void(const std::filesystem::path& path, PassedOver reason)>;

// A package keeps no mode: extraction makes every file as the system makes a new file (read and write
// for all, less the umask). True for a mode with bits that this cannot give back: executable, set-uid,
// set-gid or sticky, or without read for someone or write for its owner. Never on Windows.
bool ExtractionLosesMode(std::filesystem::perms permissions);

// Called for each file stored whose mode extraction loses.
using ModeLostNotice = std::function<void(const std::filesystem::path& path, std::filesystem::perms permissions)>;

// The sources of `inputs`, each taken relative to `base` (as `-C` gives it) unless absolute. A named
// input that does not exist, or a folder that cannot be read, throws; so does every refusal above.
PackageSources CollectPackageSources(std::span<const std::filesystem::path> inputs, const std::filesystem::path& base,
                                     const PassedOverNotice& notice, const ModeLostNotice& modeLost = {});

}  // namespace zuv
