// An output file that appears whole or not at all.
//
// Data goes to a temporary file beside the output path and is renamed over it once complete, so a
// failure never leaves a half-written file and never damages a file that stood at the path. A rename
// also replaces a link standing at the path instead of writing through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace zuv {

class OutputFile {
public:
    // Creates the temporary file in `path`'s folder. Throws "Cannot create file "<path>". <reason>".
    explicit OutputFile(std::filesystem::path path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Throws "Stream write error" when the file takes fewer bytes (disk full, I/O error).
    void Write(std::span<const std::byte> bytes);

    // Puts the complete file at its path. Throws "Cannot create file "<path>". <reason>".
    void Commit();

private:
    void Discard() noexcept;

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::intptr_t handle_ = -1;
};

// Makes `folder` with every missing folder above it. Whether it worked is not looked at: a folder that
// cannot be made shows as the create failure of the file that needs it.
void MakeFolders(const std::filesystem::path& folder) noexcept;

}  // namespace zuv
