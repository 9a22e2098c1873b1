// File calls on Windows. Error codes are the system's own; names go through the wide-character calls,
// in their "\\?\" form, so that no path is held to the 260 characters of MAX_PATH; stored names are
// taken in the system's ANSI code page.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "zuv/common/utf16_text_internal.h"
#include "zuv/io/file_fault_seam_internal.h"
#include "zuv/io/native_file_internal.h"

namespace zuv::native {

namespace fs = std::filesystem;

namespace {
HANDLE AsHandle(Handle file) { return reinterpret_cast<HANDLE>(file); }
Handle FromHandle(HANDLE file) { return file == INVALID_HANDLE_VALUE ? InvalidHandle : reinterpret_cast<Handle>(file); }
int LastError() { return static_cast<int>(::GetLastError()); }

// The path as the system is handed it. The "\\?\" form is taken literally, so the path is made full
// first by GetFullPathNameW, exactly as the system would without the prefix: "/" becomes "\", "." and
// ".." go, and a device name stays a device ("\\.\NUL"), which no prefix is put in front of.
std::wstring SystemPath(const fs::path& path) {
    const std::wstring& text = path.native();
    if (text.empty() || text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) return text;
    std::wstring full(std::max<std::size_t>(text.size() + MAX_PATH, 1024), L'\0');
    while (true) {
        DWORD length = ::GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return text;  // the call that uses it then reports why
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring AnsiToWide(std::string_view ansi) {
    if (ansi.empty()) return {};
    int chars = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(chars), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), chars);
    return wide;
}
}  // namespace

Handle OpenForReading(const fs::path& path, std::uint64_t& size, int& osError) {
    if (FaultInjected(FileCall::OpenPackage, path, osError)) return InvalidHandle;
    // A folder cannot be opened without backup semantics: it fails with "access denied", as it should.
    HANDLE file = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        osError = LastError();
        return InvalidHandle;
    }
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(file, &length)) {
        osError = LastError();
        ::CloseHandle(file);
        return InvalidHandle;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return FromHandle(file);
}

std::int64_t ReadAt(Handle file, std::uint64_t position, void* buffer, std::size_t count, int& osError) {
    if (FaultInjected(FileCall::ReadPackage, {}, osError)) return -1;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    if (::ReadFile(AsHandle(file), buffer, want, &got, &at)) return got;
    int error = LastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    osError = error;
    return -1;
}

void Close(Handle file) noexcept { ::CloseHandle(AsHandle(file)); }

bool InspectPath(const fs::path& path, PathKind& kind, int& osError) {
    if (FaultInjected(FileCall::InspectPath, path, osError)) return false;
    DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        int error = LastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            osError = error;
            return false;
        }
        kind = PathKind::Missing;
        return true;
    }
    // Symbolic links and junctions alike are reparse points.
    kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? PathKind::Link
           : (attributes & FILE_ATTRIBUTE_DIRECTORY)   ? PathKind::Folder
                                                       : PathKind::Other;
    return true;
}

bool MakeFolder(const fs::path& path, int& osError) {
    if (FaultInjected(FileCall::MakeFolder, path, osError)) return false;
    if (::CreateDirectoryW(SystemPath(path).c_str(), nullptr)) return true;
    osError = LastError();
    return false;
}

bool ParentMissing(int osError) noexcept { return osError == ERROR_PATH_NOT_FOUND; }

// Opened without FILE_SHARE_DELETE: while the writer has it open, nobody can delete it.
Handle CreateNew(const fs::path& path, int& osError) {
    if (FaultInjected(FileCall::CreateOutput, path, osError)) return InvalidHandle;
    HANDLE file = ::CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) osError = LastError();
    return FromHandle(file);
}

bool AlreadyExists(int osError) noexcept { return osError == ERROR_FILE_EXISTS || osError == ERROR_ALREADY_EXISTS; }

void RemoveIfStale(const fs::path& path) noexcept { ::DeleteFileW(SystemPath(path).c_str()); }

int NamesAFolderError() noexcept { return ERROR_ACCESS_DENIED; }
int NotAFolderError() noexcept { return ERROR_PATH_NOT_FOUND; }
int NameTooLongError() noexcept { return ERROR_FILENAME_EXCED_RANGE; }
std::size_t MaxComponentLength() noexcept { return 255; }
std::size_t MaxPathLength() noexcept { return 32767 - 1; }

// Windows has no file that lives without a name: output goes to named temporary files.
Handle CreateUnnamed(const fs::path&, int& osError) {
    osError = ERROR_NOT_SUPPORTED;
    return InvalidHandle;
}
bool UnnamedUnsupported(int osError) noexcept { return osError == ERROR_NOT_SUPPORTED; }
bool LinkUnnamed(Handle, const fs::path&, int& osError) {
    osError = ERROR_NOT_SUPPORTED;
    return false;
}
bool HoldAgainstSweeps(Handle) noexcept { return false; }

// New folders are made under their own names here (HidesNewFolders is false).
Handle HoldFolder(const fs::path&) noexcept { return InvalidHandle; }
void RemoveFolderIfStale(const fs::path&) noexcept {}
bool MoveToFreeName(const fs::path& from, const fs::path& to, int& osError) noexcept {
    if (::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), 0)) return true;
    osError = LastError();
    return false;
}
Handle CreateInPlace(const fs::path& path, int& osError) { return CreateNew(path, osError); }

// The file is closed before it is renamed, since a rename needs the only handle; a sweep can then
// remove it in between, and the rename fails with the system's reason.
Handle KeepHeld(Handle) noexcept { return InvalidHandle; }

bool WriteAll(Handle file, const void* buffer, std::size_t count, int& osError) {
    if (FaultInjected(FileCall::WriteOutput, {}, osError)) return false;
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        if (!::WriteFile(AsHandle(file), bytes, want, &put, nullptr) || put == 0) {
            osError = put == 0 ? ERROR_DISK_FULL : LastError();
            return false;
        }
        bytes += put;
        count -= put;
    }
    return true;
}

bool WriteAllAt(Handle file, std::uint64_t position, const void* buffer, std::size_t count, int& osError) {
    if (FaultInjected(FileCall::WriteOutput, {}, osError)) return false;
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        if (!::WriteFile(AsHandle(file), bytes, want, &put, &at) || put == 0) {
            osError = put == 0 ? ERROR_DISK_FULL : LastError();
            return false;
        }
        bytes += put;
        position += put;
        count -= put;
    }
    return true;
}

bool CloseWritten(Handle file, int& osError) noexcept {
    if (FaultInjected(FileCall::CloseOutput, {}, osError)) {
        ::CloseHandle(AsHandle(file));
        return false;
    }
    if (::CloseHandle(AsHandle(file))) return true;
    osError = LastError();
    return false;
}

bool MoveIntoPlace(const fs::path& from, const fs::path& to, int& osError) {
    if (FaultInjected(FileCall::RenameOutput, to, osError)) return false;
    if (::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    osError = LastError();
    return false;
}

void RemoveFile(const fs::path& path) noexcept { ::DeleteFileW(SystemPath(path).c_str()); }
void RemoveEmptyFolder(const fs::path& path) noexcept { ::RemoveDirectoryW(SystemPath(path).c_str()); }
// Upper case as the system compares names, without a locale's rules (and without user32 for it).
fs::path::string_type PathKey(const fs::path& path) { return PathKey(std::wstring_view(path.native())); }

fs::path::string_type PathKey(std::wstring_view path) {
    std::wstring key(path);
    if (key.empty()) return key;
    const int length = static_cast<int>(key.size());
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.data(), length, key.data(), length, nullptr,
                        nullptr, 0) == 0) {
        return std::wstring(path);
    }
    return key;
}

int IoCodeOfOpenFailure(const fs::path&, int osError) { return osError; }
int IoCodeOfReadFailure(int osError) { return osError; }

std::string AnsiCodePageToUtf8(std::string_view storedText) { return Utf16ToUtf8(AnsiToWide(storedText)); }

fs::path StoredNamePath(std::string_view storedText) { return fs::path(AnsiToWide(storedText)); }

void AppendStoredName(std::wstring& path, std::string_view storedText) {
    if (storedText.empty()) return;
    const int length = static_cast<int>(storedText.size());
    const int chars = ::MultiByteToWideChar(CP_ACP, 0, storedText.data(), length, nullptr, 0);
    const std::size_t at = path.size();
    path.resize(at + static_cast<std::size_t>(chars));
    ::MultiByteToWideChar(CP_ACP, 0, storedText.data(), length, path.data() + at, chars);
}

std::optional<std::string> StoredTextOfName(const fs::path& name) {
    const std::wstring& wide = name.native();
    if (wide.empty()) return std::string();
    // No best fit: a character the code page lacks must not turn into a look-alike ("∕" into "/").
    // A UTF-8 code page holds every character and takes no default character to report.
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* reportDefault = utf8 ? nullptr : &usedDefault;
    const int size = static_cast<int>(wide.size());
    const int bytes = ::WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, nullptr, reportDefault);
    if (bytes <= 0 || usedDefault) return std::nullopt;
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, flags, wide.data(), size, ansi.data(), bytes, nullptr, nullptr);
    return ansi;
}

std::string PathText(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace zuv::native
