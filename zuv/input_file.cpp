/*
 * Owns a read-only POSIX descriptor of the package, with its path and the size read once at open.
 * Both open functions share OpenReadOnly and differ only in how they report failure:
 * OpenForRecords as an I/O code, OpenForStream as a message naming the full path. ReadAt uses
 * pread, so reads never move a shared file position. Moves hand the descriptor over and leave -1
 * behind, which the destructor skips.
 */
#include "zuv/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "zuv/errors.h"
#include "zuv/file_faults.h"

namespace zuv {

namespace fs = std::filesystem;

InputFile::InputFile(int fd, fs::path path, std::uint64_t size) noexcept
    : fd_(fd), path_(std::move(path)), size_(size) {}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        // The descriptor already held is closed before the other's is taken, so assignment does
        // not leave it open.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        size_ = other.size_;
    }
    return *this;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Returns the descriptor, or -1 with osError set. The test seam is asked first, so an injected
// fault never touches the file system.
int InputFile::OpenReadOnly(const fs::path& path, int& osError, std::uint64_t& size) {
    if (int fault = InjectedFault(FileCall::OpenPackage, path)) {
        osError = fault;
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        osError = errno;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        osError = errno;
        ::close(fd);
        return -1;
    }
    // A folder opens fine on POSIX but is no package.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        // EISDIR later maps to AccessDenied through IoCodeFromErrno.
        osError = EISDIR;
        return -1;
    }
    // The size is taken once here; size() does not see later changes to the file.
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

InputFile InputFile::OpenForRecords(const fs::path& path) {
    int osError = 0;
    std::uint64_t size = 0;
    int fd = OpenReadOnly(path, osError, size);
    if (fd < 0) {
        int code = IoCodeFromErrno(osError);
        // A missing folder on the way is told apart from a missing file, as the codes 3 and 2 do.
        if (osError == ENOENT) {
            // Example: /missing/x.pkg fails with ENOENT, and its parent /missing is not a folder,
            // so the code becomes InvalidFilename rather than FileNotFound.
            std::error_code ignored;
            fs::path parent = fs::absolute(path, ignored).parent_path();
            if (!parent.empty() && !fs::is_directory(parent, ignored)) code = io_code::InvalidFilename;
        }
        throw IoError(code);
    }
    return InputFile(fd, path, size);
}

InputFile InputFile::OpenForStream(const fs::path& path) {
    int osError = 0;
    std::uint64_t size = 0;
    int fd = OpenReadOnly(path, osError, size);
    if (fd < 0) {
        std::error_code ignored;
        fs::path full = fs::absolute(path, ignored);
        throw CannotOpenFile((full.empty() ? path : full).string(), osError);
    }
    return InputFile(fd, path, size);
}

std::size_t InputFile::ReadAt(std::uint64_t position, std::span<std::byte> buffer) const {
    // A fault injected for ReadPackage is thrown as the I/O error of its errno before any byte is
    // read.
    if (int fault = InjectedFault(FileCall::ReadPackage, path_)) throw IoError(IoCodeFromErrno(fault));
    std::size_t done = 0;
    while (done < buffer.size()) {
        // pread may return fewer bytes than asked, so the loop goes on from done. EINTR repeats
        // the same read.
        ssize_t got = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                              static_cast<off_t>(position + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoError(IoCodeFromErrno(errno));
        }
        // Zero means end of file, and the shorter count read so far is returned.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace zuv
