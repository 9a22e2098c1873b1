// The operating system's file calls, behind one small interface: native_file_posix.cpp and
// native_file_win32.cpp. Everything above this layer is the same on every platform.
//
// Error codes are the system's own (errno on POSIX, GetLastError() on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zuv::native {

using Handle = std::intptr_t;
inline constexpr Handle InvalidHandle = -1;

// Opens an existing file for reading, sharing reading and writing with other openers. A folder is refused.
Handle OpenForReading(const std::filesystem::path& path, std::uint64_t& size, int& osError);
// Reads up to `count` bytes at `position`; returns the count (0 at the end) or -1 with osError set.
std::int64_t ReadAt(Handle file, std::uint64_t position, void* buffer, std::size_t count, int& osError);
void Close(Handle file) noexcept;

// Creates a new file that must not exist yet, for writing.
Handle CreateNew(const std::filesystem::path& path, int& osError);
bool AlreadyExists(int osError) noexcept;
// The error for a path that names a folder where a file was to be made.
int NamesAFolderError() noexcept;
// Writes all of `count` bytes; false with osError set when the file takes fewer.
bool WriteAll(Handle file, const void* buffer, std::size_t count, int& osError);
// Closes a written file; false when a delayed write failed.
bool CloseWritten(Handle file, int& osError) noexcept;
// Puts `from` at `to`, replacing a file that stands there.
bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to, int& osError);
void RemoveFile(const std::filesystem::path& path) noexcept;

// The I/O code of a failed open or read of the package as a file of bytes.
int IoCodeOfOpenFailure(const std::filesystem::path& path, int osError);
int IoCodeOfReadFailure(int osError);

// The system's description of an error, without a trailing full stop or white space, in UTF-8.
std::string ErrorText(int osError);

// The path of a stored name's component: its 8-bit text as the system's file names take it.
std::filesystem::path StoredNamePath(std::string_view storedText);

// A path as UTF-8 text, for messages.
std::string PathText(const std::filesystem::path& path);

}  // namespace zuv::native
