// An output file that appears whole or not at all.
//
// Data goes to a temporary file beside the output path and is renamed over it once complete, so a
// failure never leaves a half-written file and never damages a file that stood at the path. Where the
// system has files without a name (Linux), the temporary file has none: it is named at the output path
// once complete, and only when something stands there already does it take a temporary name to be
// renamed over it. A killed run then leaves nothing of a new file. A rename
// also replaces a link standing at the path instead of writing through it. The temporary file is held
// while it is written, so that a later run can tell one that a killed run left behind (and remove it
// with RemoveStaleTemporaries) from one that another run is still writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <span>

namespace zuv {

class OutputFile {
public:
    // Creates the temporary file in `path`'s folder. Throws "Cannot create file "<path>". <reason>".
    explicit OutputFile(std::filesystem::path path);
    // The same for a file that is written at `at` and named `path` in messages: `at` lies in a folder
    // under a temporary name (see native::HidesNewFolders), where nobody sees a file while it is
    // written. `namedFromTheStart`: the file is made under its own name at once, one call instead of a
    // temporary file and a rename, unless something stands at `at` already; it is then made as above.
    OutputFile(std::filesystem::path path, std::filesystem::path at, bool namedFromTheStart);
    ~OutputFile();  // removes the temporary file unless placed, and the file PlaceIfNew put in place
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Throws "Stream write error" when the file takes fewer bytes (disk full, I/O error).
    void Write(std::span<const std::byte> bytes);
    // Writes over bytes already written at `position`. Throws as Write does.
    void WriteAt(std::uint64_t position, std::span<const std::byte> bytes);

    // Closes the complete file, still held. Throws "Stream write error" when a delayed write failed.
    // May run on another thread than Place. An unnamed file is closed by Place, once named.
    void Finish();
    // Puts the finished file at its path. Throws "Cannot create file "<path>". <reason>" when it cannot.
    void Place();
    void Commit() {
        Finish();
        Place();
    }
    // After Finish, on any thread: names an unnamed file at its path when nothing stands there, as
    // Place would. False, with nothing done, otherwise (a file without a name, something at the path,
    // or a failure, which Place meets again and reports). Throws "Stream write error" when a delayed
    // write failed; nothing is then left at the path. Place then only confirms it; an OutputFile
    // destroyed before that takes the file away again, so that it leaves nothing, as when unplaced.
    bool PlaceIfNew();

private:
    void Discard() noexcept;
    void Withdraw() noexcept;
    void PlaceUnnamed();

    void CreateBeside();

    std::filesystem::path path_;  // in messages
    std::filesystem::path at_;  // where the file goes
    std::filesystem::path temporary_;
    std::intptr_t handle_ = -1;
    // After Finish: the hold on the temporary file, kept until it stands at its path, so that no sweep
    // takes it away in between.
    std::intptr_t held_ = -1;
    bool unnamed_ = false;  // made by native::CreateUnnamed, not named yet
    bool placed_ = false;  // at its path by PlaceIfNew, or made there from the start
    bool inPlace_ = false;  // made at its path from the start, still open
};

// Whether a file name is one that OutputFile gives its temporary files.
bool IsTemporaryName(const std::filesystem::path& fileName);
bool IsTemporaryName(std::basic_string_view<std::filesystem::path::value_type> fileName);
// A new temporary name in `folder`, for a temporary file or a folder under a temporary name.
std::filesystem::path TemporaryPathIn(const std::filesystem::path& folder);

// Removes the temporary files and the folders under temporary names in `folder` that no run holds any
// more (native::HoldFolder). Never touches another file, nor one that another run is still writing.
void RemoveStaleTemporaries(const std::filesystem::path& folder) noexcept;

}  // namespace zuv
