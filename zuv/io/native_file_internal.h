// The operating system's file calls, behind one small interface: native_file_posix.cpp and
// native_file_win32.cpp. Everything above this layer is the same on every platform.
//
// Error codes are the system's own (errno on POSIX, GetLastError() on Windows). Every call that can fail
// passes the test seam of file_fault_seam_internal.h first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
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

// What stands at a path, a link itself rather than what it points to.
enum class PathKind { Missing, Folder, Link, Other };
// False with osError set when the system cannot tell (no permission to look, an I/O error). A path
// below a file is Missing.
bool InspectPath(const std::filesystem::path& path, PathKind& kind, int& osError);
// Makes one folder; its parent must exist.
bool MakeFolder(const std::filesystem::path& path, int& osError);
// Whether a failure of MakeFolder was for want of the parent folder.
bool ParentMissing(int osError) noexcept;

// Creates a file without a name in `folder`, for writing, where the system has such files: nothing can
// see or remove it before LinkUnnamed names it, and nothing of it is left when the process ends first.
// Elsewhere InvalidHandle, with UnnamedUnsupported(osError); the caller then makes a named temporary
// file with CreateNew.
Handle CreateUnnamed(const std::filesystem::path& folder, int& osError);
bool UnnamedUnsupported(int osError) noexcept;
// Gives a file made by CreateUnnamed the name `path`, where nothing may stand yet (AlreadyExists
// otherwise). A rename's fault for the tests' seam: it puts the file at its path.
bool LinkUnnamed(Handle file, const std::filesystem::path& path, int& osError);
// Holds an unnamed file as CreateNew holds its files, before it gets a temporary name that a sweep
// could otherwise take away.
bool HoldAgainstSweeps(Handle file) noexcept;

// Folders that a run makes may stand under a temporary name while their files are written, and get
// their own name by one rename at the end (disk_target.cpp). Not on Windows, which cannot rename a
// folder while a file in it is open, nor lock a folder against sweeps as POSIX does.
#ifdef _WIN32
inline constexpr bool HidesNewFolders = false;
#else
inline constexpr bool HidesNewFolders = true;
#endif
// Opens and holds a folder just made under a temporary name, so that RemoveFolderIfStale() leaves it
// alone until the hold is closed with Close(). InvalidHandle when it cannot, or when a sweep removed
// the folder first: the caller then makes another.
Handle HoldFolder(const std::filesystem::path& folder) noexcept;
// Removes a folder of a temporary name, with all in it, unless a run still holds it (HoldFolder).
void RemoveFolderIfStale(const std::filesystem::path& folder) noexcept;
// Puts a file or folder at `to`, where nothing may stand (AlreadyExists otherwise).
bool MoveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to, int& osError) noexcept;
// Creates a file under its own name for writing, where nothing may stand yet (AlreadyExists
// otherwise): for a folder under a temporary name, where no one else looks.
Handle CreateInPlace(const std::filesystem::path& path, int& osError);

// Creates a new file that must not exist yet, for writing, and holds it so that RemoveIfStale() leaves
// it alone until it is closed.
Handle CreateNew(const std::filesystem::path& path, int& osError);
bool AlreadyExists(int osError) noexcept;
// Removes a file unless a writer still holds it (see CreateNew); a file that a killed writer left is
// held by nobody. Errors are not reported: the file then simply stays.
void RemoveIfStale(const std::filesystem::path& path) noexcept;

// The errors that a file call would report for these situations, for the checks that decide a path
// before the system is asked: a path that names a folder where a file is to be made, a folder on the
// path that is a file, a name or path too long for the system.
int NamesAFolderError() noexcept;
int NotAFolderError() noexcept;
int NameTooLongError() noexcept;
// The longest component and the longest path, in native characters, that the system takes.
std::size_t MaxComponentLength() noexcept;
std::size_t MaxPathLength() noexcept;
// Writes all of `count` bytes; false with osError set when the file takes fewer.
bool WriteAll(Handle file, const void* buffer, std::size_t count, int& osError);
// The same at `position`, for bytes that can only be known once what follows them is written.
bool WriteAllAt(Handle file, std::uint64_t position, const void* buffer, std::size_t count, int& osError);
// A second handle that keeps a file made by CreateNew held while `file` is closed and the file renamed,
// so that no sweep can remove it in between; close it with Close(). InvalidHandle where none is needed.
Handle KeepHeld(Handle file) noexcept;
// Closes a written file; false when a delayed write failed.
bool CloseWritten(Handle file, int& osError) noexcept;
// Puts `from` at `to`, replacing a file that stands there.
bool MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to, int& osError);
void RemoveFile(const std::filesystem::path& path) noexcept;
// The form of a path under which the system's file names compare equal: as it is on POSIX, in upper
// case on Windows, whose file systems ignore the case of names.
std::filesystem::path::string_type PathKey(const std::filesystem::path& path);
std::filesystem::path::string_type PathKey(std::basic_string_view<std::filesystem::path::value_type> path);
// Removes the folder when it is empty; leaves anything else as it is.
void RemoveEmptyFolder(const std::filesystem::path& path) noexcept;

// Whether unpacking skips the names that Windows cannot hold (output_paths.h): on Windows, where they
// would open devices, name streams or overwrite one another. Other systems write them as they are.
#ifdef _WIN32
inline constexpr bool SkipsWindowsUnholdableNames = true;
inline constexpr const char* StoredTextCodePage = "the ANSI code page";
#else
inline constexpr bool SkipsWindowsUnholdableNames = false;
inline constexpr const char* StoredTextCodePage = "Windows-1252";
#endif

// The I/O code of a failed open or read of the package as a file of bytes.
int IoCodeOfOpenFailure(const std::filesystem::path& path, int osError);
int IoCodeOfReadFailure(int osError);

// Stored 8-bit text as UTF-8: through the ANSI code page on Windows, as Windows-1252 elsewhere.
std::string AnsiCodePageToUtf8(std::string_view storedText);

// The path of a stored name's component: its 8-bit text as the system's file names take it.
std::filesystem::path StoredNamePath(std::string_view storedText);
// The same text appended to `path`'s native text, for the paths made once per entry.
void AppendStoredName(std::filesystem::path::string_type& path, std::string_view storedText);

// The stored 8-bit text of a file or folder name, the inverse of StoredNamePath: through the ANSI code
// page on Windows, as Windows-1252 of the UTF-8 name elsewhere. Nullopt when the code page has no
// character for part of the name.
std::optional<std::string> StoredTextOfName(const std::filesystem::path& name);

// A path as UTF-8 text, for messages.
std::string PathText(const std::filesystem::path& path);

}  // namespace zuv::native
