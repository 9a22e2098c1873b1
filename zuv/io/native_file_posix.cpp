// File calls on POSIX. Failures of the package reader map onto the Windows codes of errors.h, so that
// the same situation gives the same message on every system: a missing file 2, a missing folder on the
// way 3, too many open files 4, a folder or no permission 5.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "zuv/common/windows_1252.h"
#include "zuv/common/errors.h"
#include "zuv/io/file_fault_seam_internal.h"
#include "zuv/io/native_file_internal.h"

namespace zuv::native {

namespace fs = std::filesystem;

Handle OpenForReading(const fs::path& path, std::uint64_t& size, int& osError) {
    if (FaultInjected(FileCall::OpenPackage, path, osError)) return InvalidHandle;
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
    if (FaultInjected(FileCall::ReadPackage, {}, osError)) return -1;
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

bool InspectPath(const fs::path& path, PathKind& kind, int& osError) {
    if (FaultInjected(FileCall::InspectPath, path, osError)) return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            osError = errno;
            return false;
        }
        kind = PathKind::Missing;
        return true;
    }
    kind = S_ISLNK(info.st_mode) ? PathKind::Link : S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
    return true;
}

bool MakeFolder(const fs::path& path, int& osError) {
    if (FaultInjected(FileCall::MakeFolder, path, osError)) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    osError = errno;
    return false;
}

bool ParentMissing(int osError) noexcept { return osError == ENOENT; }

// The writer holds an exclusive flock on its temporary file from the moment it exists until it has been
// renamed into place (KeepHeld), and a sweep removes only files whose lock it can take. A sweep may take
// the lock in the moment between the writer's create and its lock; the writer then finds its file
// unlinked and makes another.
Handle CreateNew(const fs::path& path, int& osError) {
    if (FaultInjected(FileCall::CreateOutput, path, osError)) return InvalidHandle;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        osError = errno;
        return InvalidHandle;
    }
    struct stat info {};
    int locked;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0 || ::fstat(fd, &info) != 0 || info.st_nlink == 0) {
        ::close(fd);
        osError = EEXIST;  // the caller tries another name
        return InvalidHandle;
    }
    return fd;
}

bool AlreadyExists(int osError) noexcept { return osError == EEXIST; }

// An unnamed file is named through its entry in /proc: linkat with AT_EMPTY_PATH would need a
// privilege that users lack. Without /proc, or on a file system without unnamed files, the caller
// falls back to named temporary files.
Handle CreateUnnamed(const fs::path& folder, int& osError) {
#ifdef O_TMPFILE
    static const bool nameable = ::access("/proc/self/fd", X_OK) == 0;
    if (!nameable) {
        osError = EOPNOTSUPP;
        return InvalidHandle;
    }
    if (FaultInjected(FileCall::CreateOutput, folder, osError)) return InvalidHandle;
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    osError = errno;
#else
    (void)folder;
    osError = EOPNOTSUPP;
#endif
    return InvalidHandle;
}

// Kernels and file systems without unnamed files answer with one of these.
bool UnnamedUnsupported(int osError) noexcept { return osError == EOPNOTSUPP || osError == EISDIR || osError == EINVAL; }

bool LinkUnnamed(Handle file, const fs::path& path, int& osError) {
    if (FaultInjected(FileCall::RenameOutput, path, osError)) return false;
    char entry[32];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", static_cast<int>(file));
    if (::linkat(AT_FDCWD, entry, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    osError = errno;
    return false;
}

bool HoldAgainstSweeps(Handle file) noexcept {
    int locked;
    while ((locked = ::flock(static_cast<int>(file), LOCK_EX)) != 0 && errno == EINTR) {
    }
    return locked == 0;
}

void RemoveIfStale(const fs::path& path) noexcept {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

// A folder under a temporary name is held by an exclusive flock on an open handle of it, as a
// temporary file is. The maker takes the lock only after mkdir; a sweep may remove the folder in
// between, which the maker sees as no links left.
Handle HoldFolder(const fs::path& folder) noexcept {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return InvalidHandle;
    struct stat info {};
    if (!HoldAgainstSweeps(fd) || ::fstat(fd, &info) != 0 || info.st_nlink == 0) {
        ::close(fd);
        return InvalidHandle;
    }
    return fd;
}

void RemoveFolderIfStale(const fs::path& folder) noexcept {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);  // links in it are removed, never followed
    }
    ::close(fd);
}

bool MoveToFreeName(const fs::path& from, const fs::path& to, int& osError) noexcept {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    osError = errno == ENOTEMPTY ? EEXIST : errno;
    if (osError != EINVAL && osError != ENOSYS) return false;
    // A file system without RENAME_NOREPLACE: a plain rename where nothing stands, which may replace
    // an empty folder made in the same moment.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        osError = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    osError = errno;
    return false;
}

Handle CreateInPlace(const fs::path& path, int& osError) {
    if (FaultInjected(FileCall::CreateOutput, path, osError)) return InvalidHandle;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    osError = errno;
    return InvalidHandle;
}

int NamesAFolderError() noexcept { return EISDIR; }
int NotAFolderError() noexcept { return ENOTDIR; }
int NameTooLongError() noexcept { return ENAMETOOLONG; }
std::size_t MaxComponentLength() noexcept { return NAME_MAX; }
// PATH_MAX counts the terminating zero.
std::size_t MaxPathLength() noexcept { return PATH_MAX - 1; }

bool WriteAll(Handle file, const void* buffer, std::size_t count, int& osError) {
    if (FaultInjected(FileCall::WriteOutput, {}, osError)) return false;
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

bool WriteAllAt(Handle file, std::uint64_t position, const void* buffer, std::size_t count, int& osError) {
    if (FaultInjected(FileCall::WriteOutput, {}, osError)) return false;
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t put = ::pwrite(static_cast<int>(file), bytes, count, static_cast<off_t>(position));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            osError = put < 0 ? errno : ENOSPC;
            return false;
        }
        bytes += put;
        position += static_cast<std::uint64_t>(put);
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

// A duplicate shares the open file and with it the flock, which lasts until the last of them is closed.
// close() still reports a delayed write error for the first one.
Handle KeepHeld(Handle file) noexcept {
    int copy = ::fcntl(static_cast<int>(file), F_DUPFD_CLOEXEC, 0);
    return copy < 0 ? InvalidHandle : copy;
}

bool CloseWritten(Handle file, int& osError) noexcept {
    if (FaultInjected(FileCall::CloseOutput, {}, osError)) {
        ::close(static_cast<int>(file));
        return false;
    }
    if (::close(static_cast<int>(file)) == 0) return true;
    osError = errno;
    return false;
}

bool MoveIntoPlace(const fs::path& from, const fs::path& to, int& osError) {
    if (FaultInjected(FileCall::RenameOutput, to, osError)) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    osError = errno;
    return false;
}

void RemoveFile(const fs::path& path) noexcept { ::unlink(path.c_str()); }
void RemoveEmptyFolder(const fs::path& path) noexcept { ::rmdir(path.c_str()); }
fs::path::string_type PathKey(const fs::path& path) { return path.native(); }
fs::path::string_type PathKey(std::string_view path) { return fs::path::string_type(path); }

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
        // The rest map to Windows codes of the same meaning, so that a raw errno can never be mistaken
        // for one of the codes above.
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

std::string AnsiCodePageToUtf8(std::string_view storedText) { return Windows1252ToUtf8(storedText); }

fs::path StoredNamePath(std::string_view storedText) { return fs::path(Windows1252ToUtf8(storedText)); }

void AppendStoredName(fs::path::string_type& path, std::string_view storedText) {
    // Most names are ASCII, which reads the same in both.
    if (std::all_of(storedText.begin(), storedText.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        path.append(storedText);
    } else {
        path.append(Windows1252ToUtf8(storedText));
    }
}

std::optional<std::string> StoredTextOfName(const fs::path& name) { return Utf8ToWindows1252(name.native()); }

std::string PathText(const fs::path& path) { return path.string(); }

}  // namespace zuv::native
