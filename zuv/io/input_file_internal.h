// The package file, opened read-only for positioned reads.
//
// The package is never written, so it is opened read-only and a read-only package lists and unpacks.
// Reads are positioned, so one open file can serve the directory walk, the unpack loop and, later,
// several decoding threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace zuv {

class InputFile {
public:
    // Opens the package as a file of bytes: failures are I/O errors ("File not found", ...).
    static InputFile OpenForRecords(const std::filesystem::path& path);
    // Opens the package as a stream: failures are "Cannot open file "<full path>". <reason>".
    static InputFile OpenForStream(const std::filesystem::path& path);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    std::uint64_t size() const noexcept { return size_; }
    const std::filesystem::path& path() const noexcept { return path_; }

    // Reads up to buffer.size() bytes at position; returns the count read (short only at the end of the
    // file). Throws the I/O error of a failing read.
    std::size_t ReadAt(std::uint64_t position, std::span<std::byte> buffer) const;

private:
    InputFile(std::intptr_t handle, std::filesystem::path path, std::uint64_t size) noexcept;

    std::intptr_t handle_ = -1;
    std::filesystem::path path_;
    std::uint64_t size_ = 0;
};

}  // namespace zuv
