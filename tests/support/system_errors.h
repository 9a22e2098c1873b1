// The system's own error codes for the situations that tests inject through the fault seam or expect
// in messages: errno values on POSIX, GetLastError() codes on Windows.
#pragma once

#ifdef _WIN32
#include <winerror.h>
#else
#include <cerrno>
#endif

namespace zuv::testing::os_error {

#ifdef _WIN32
inline constexpr int AccessDenied = ERROR_ACCESS_DENIED;
inline constexpr int NotFound = ERROR_FILE_NOT_FOUND;
inline constexpr int PathNotFound = ERROR_PATH_NOT_FOUND;  // also what a file in the place of a folder gives
inline constexpr int NotAFolder = ERROR_PATH_NOT_FOUND;
inline constexpr int IsAFolder = ERROR_ACCESS_DENIED;
inline constexpr int TooManyOpenFiles = ERROR_TOO_MANY_OPEN_FILES;
inline constexpr int DiskFull = ERROR_DISK_FULL;
inline constexpr int DeviceError = ERROR_READ_FAULT;
inline constexpr int OtherDevice = ERROR_NOT_SAME_DEVICE;
#else
inline constexpr int AccessDenied = EACCES;
inline constexpr int NotFound = ENOENT;
inline constexpr int PathNotFound = ENOENT;
inline constexpr int NotAFolder = ENOTDIR;
inline constexpr int IsAFolder = EISDIR;
inline constexpr int TooManyOpenFiles = EMFILE;
inline constexpr int DiskFull = ENOSPC;
inline constexpr int DeviceError = EIO;
inline constexpr int OtherDevice = EXDEV;
#endif

}  // namespace zuv::testing::os_error
