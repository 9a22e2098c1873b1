// The tree that unpacking would make of a package into an empty folder, decided by the engine itself
// (UnpackMode::Paths) without reading any stored data: which entry ends up at each output path, which
// names are skipped and why, and which entries fail before their data is read.
//
// Paths are relative to the package folder, "/"-separated, as UTF-8 (the stored names decoded as the
// engine decodes them for the file system), so that "a\b" and "a/b" are one path and two trees compare
// byte by byte. On Windows, whose file systems ignore case, paths that differ only in case are one
// file, under the spelling of the first entry made there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zuv/common/bulk_allocator.h"
#include "zuv/common/entry_notices.h"
#include "zuv/common/errors.h"
#include "zuv/read/entry_table.h"

namespace zuv {

class OutputTree {
public:
    struct File {
        std::uint32_t entry;  // the entry written last at the path, which is the one left there
        std::uint32_t pathStart;
        std::uint32_t pathLength;
    };
    struct Skipped {
        std::uint32_t entry;
        SkipReason reason;
    };
    // An entry whose file cannot be made where its name leads, e.g. below a path that an earlier entry
    // made a file, or at a path that is a folder: unpacking fails on it with `failure`
    // ("Cannot create file "<absolute path>". <reason>"); nothing of it is in the tree.
    struct Failed {
        std::uint32_t entry;
        Error failure;
    };

    using Files = BulkVector<File>;

    // Every output file once, sorted by path byte by byte. A path that is a proper prefix of a file's
    // path up to a "/" is a folder; no file's path is a folder.
    const Files& files() const noexcept { return files_; }
    std::string_view path(const File& file) const noexcept {
        return std::string_view(paths_).substr(file.pathStart, file.pathLength);
    }
    // The file at `path`, or null.
    const File* Find(std::string_view path) const noexcept;

    // In table order.
    const std::vector<Skipped>& skipped() const noexcept { return skipped_; }
    const std::vector<Failed>& failed() const noexcept { return failed_; }

private:
    friend OutputTree MakeOutputTree(const std::filesystem::path&, const EntryTable&, const std::filesystem::path&);

    Files files_;
    BulkString<char> paths_;  // every path, one after another
    std::vector<Skipped> skipped_;
    std::vector<Failed> failed_;
};

// The tree of all entries of `entries` (the package's directory) as unpacking `package` into
// `destination` would make it in an empty destination. The destination counts only for paths too long
// for the system. Throws what Unpack throws before its first entry: the package folder name is ".." or
// acts as one; the package cannot be opened.
OutputTree MakeOutputTree(const std::filesystem::path& package, const EntryTable& entries,
                          const std::filesystem::path& destination = ".");

}  // namespace zuv
