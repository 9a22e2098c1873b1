/*
 * Wraps a native read handle of the package, with its path and the size found at open, and leaves
 * every system call to the native layer. The two open functions differ only in how they report
 * failure: OpenForRecords through IoCodeOfOpenFailure, OpenForStream as a CannotOpenFile message
 * with the full path as UTF-8. Moves transfer the handle and leave InvalidHandle, which the
 * destructor and assignment skip.
 */
#include "zuv/io/input_file_internal.h"

#include <system_error>
#include <utility>

#include "zuv/common/errors.h"
#include "zuv/io/native_file_internal.h"

namespace zuv {

namespace fs = std::filesystem;

InputFile::InputFile(std::intptr_t handle, fs::path path, std::uint64_t size) noexcept
    : handle_(handle), path_(std::move(path)), size_(size) {}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, native::InvalidHandle)), path_(std::move(other.path_)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        // The handle held before is closed first, so assignment does not leave it open.
        if (handle_ != native::InvalidHandle) native::Close(handle_);
        handle_ = std::exchange(other.handle_, native::InvalidHandle);
        path_ = std::move(other.path_);
        size_ = other.size_;
    }
    return *this;
}

InputFile::~InputFile() {
    if (handle_ != native::InvalidHandle) native::Close(handle_);
}

InputFile InputFile::OpenForRecords(const fs::path& path) {
    int osError = 0;
    std::uint64_t size = 0;
    std::intptr_t handle = native::OpenForReading(path, size, osError);
    if (handle == native::InvalidHandle) throw IoError(native::IoCodeOfOpenFailure(path, osError));
    return InputFile(handle, path, size);
}

InputFile InputFile::OpenForStream(const fs::path& path) {
    int osError = 0;
    std::uint64_t size = 0;
    std::intptr_t handle = native::OpenForReading(path, size, osError);
    if (handle == native::InvalidHandle) {
        std::error_code ignored;
        fs::path full = fs::absolute(path, ignored);
        // Falls back to the path as given when absolute() fails and yields an empty path.
        throw CannotOpenFile(native::PathText(full.empty() ? path : full), osError);
    }
    return InputFile(handle, path, size);
}

std::size_t InputFile::ReadAt(std::uint64_t position, std::span<std::byte> buffer) const {
    std::size_t done = 0;
    while (done < buffer.size()) {
        int osError = 0;
        // native::ReadAt may return fewer bytes than asked, so the loop asks again from done until
        // the buffer is full or the read returns 0 at end of file.
        std::int64_t got = native::ReadAt(handle_, position + done, buffer.data() + done, buffer.size() - done, osError);
        // A failed read throws even after earlier reads filled part of the buffer, and those bytes
        // are not reported.
        if (got < 0) throw IoError(native::IoCodeOfReadFailure(osError));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace zuv
