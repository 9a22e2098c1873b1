// File calls on POSIX. The codes of the original platform are kept so that the same situation gives
// the same message: a missing file 2, a missing folder on the way 3, too many open files 4, a folder or
// no permission 5.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstring>
#include <system_error>

#include "zuv/ansi_text.h"
#include "zuv/errors.h"
#include "zuv/native_file.h"

namespace zuv::native {

namespace fs = std::filesystem;

Handle OpenForReading(const fs::path& path, std::uint64_t& size, int& osError) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        osError = errno;
        return InvalidHandle;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        osError = S_ISDIR(info.st_mode) ? EISDIR : errno;  // a folder opens fine on POSIX but is no package
        ::close(fd);
        return InvalidHandle;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

std::int64_t ReadAt(Handle file, std::uint64_t position, void* buffer, std::size_t count, int& osError) {
    while (true) {
        ssize_t got = ::pread(static_cast<int>(file), buffer, count, static_cast<off_t>(position));
        if (got >= 0) return got;
        if (errno != EINTR) {
            osError = errno;
            return -1;
        }
    }
}

void Close(Handle file) noexcept { ::close(static_cast<int>(file)); }

Handle CreateNew(const fs::path& path, int& osError) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) osError = errno;
    return fd < 0 ? InvalidHandle : fd;
}

bool AlreadyExists(int osError) noexcept { return osError == EEXIST; }

int NamesAFolderError() noexcept { return EISDIR; }

bool WriteAll(Handle file, const void* buffer, std::size_t count, int& osError) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t put = ::write(static_cast<int>(file), bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            osError = put < 0 ? errno : ENOSPC;
            return false;
        }
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool CloseWritten(Handle file, int& osError) noexcept {
    if (::close(static_cast<int>(file)) == 0) return true;
    osError = errno;
    return false;
}

bool ReplaceFile(const fs::path& from, const fs::path& to, int& osError) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    osError = errno;
    return false;
}

void RemoveFile(const fs::path& path) noexcept { ::unlink(path.c_str()); }

int IoCodeOfReadFailure(int osError) {
    switch (osError) {
        case ENOENT: return io_code::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG: return io_code::InvalidFilename;
        case EMFILE:
        case ENFILE: return io_code::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR: return io_code::AccessDenied;
        case ENOSPC: return io_code::DiskFull;
        // The rest keep codes of the same meaning from the original platform's table, so that a raw
        // errno can never be mistaken for one of the codes above.
        case EIO: return 30;       // read fault
        case EBUSY:
        case ETXTBSY: return 32;   // the file is in use
        case ENXIO:
        case ENODEV: return 21;    // the device is not ready
        case ELOOP: return 1921;   // the name cannot be resolved
        case EINVAL: return 87;    // a parameter is not valid
        default: return 31;        // a device does not work
    }
}

int IoCodeOfOpenFailure(const fs::path& path, int osError) {
    // A missing folder on the way is told apart from a missing file.
    if (osError == ENOENT) {
        std::error_code ignored;
        fs::path parent = fs::absolute(path, ignored).parent_path();
        if (!parent.empty() && !fs::is_directory(parent, ignored)) return io_code::InvalidFilename;
    }
    return IoCodeOfReadFailure(osError);
}

std::string ErrorText(int osError) {
    std::string text = std::strerror(osError);
    while (!text.empty() && (text.back() == '.' || std::isspace(static_cast<unsigned char>(text.back())))) {
        text.pop_back();
    }
    return text;
}

fs::path StoredNamePath(std::string_view storedText) { return fs::path(AnsiToUtf8(storedText)); }

std::string PathText(const fs::path& path) { return path.string(); }

}  // namespace zuv::native
