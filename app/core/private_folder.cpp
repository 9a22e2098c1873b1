#include "app/core/private_folder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "zuv/common/errors.h"
#include "zuv/io/native_file_internal.h"

#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace zuv::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view NamePrefix = "zuv-unpacker-";

// Makes `folder`: false when something already stands there, a failure for any other reason.
bool MadeNew(const fs::path& folder) {
    int osError = 0;
    if (zuv::native::MakeFolder(folder, osError)) return true;
    zuv::native::PathKind kind = zuv::native::PathKind::Missing;
    int inspectError = 0;
    if (zuv::native::InspectPath(folder, kind, inspectError) && kind != zuv::native::PathKind::Missing)
        return false;
    throw zuv::CannotCreateFile(zuv::native::PathText(folder), osError);
}

// The process number in a private folder's name, or nullopt for any other name.
std::optional<std::uint64_t> ProcessOfFolder(const fs::path& folder) {
    const std::string name = zuv::native::PathText(folder.filename());
    if (!name.starts_with(NamePrefix)) return std::nullopt;
    const std::string_view rest = std::string_view(name).substr(NamePrefix.size());
    std::uint64_t process = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), process);
    if (error != std::errc() || end == rest.data() || process == 0) return std::nullopt;
    if (end == rest.data() + rest.size() || *end != '-' || end + 1 == rest.data() + rest.size())
        return std::nullopt;
    return process;
}

#ifdef _WIN32

std::uint64_t ThisProcess() { return ::GetCurrentProcessId(); }

bool ProcessEnded(std::uint64_t process) {
    if (process > MAXDWORD) return true;
    const HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
    // No such process; any other refusal (another user's process) leaves the folder alone.
    if (!handle) return ::GetLastError() == ERROR_INVALID_PARAMETER;
    // A process that has ended but that someone still holds a handle to keeps its number for now.
    const bool ended = ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    ::CloseHandle(handle);
    return ended;
}

// The user's own temporary folder keeps other users out: any real folder there is this user's.
bool FolderOfThisUser(const fs::path& folder) {
    zuv::native::PathKind kind = zuv::native::PathKind::Missing;
    int osError = 0;
    return zuv::native::InspectPath(folder, kind, osError) && kind == zuv::native::PathKind::Folder;
}

// Windows has no mkdtemp. CreateDirectory fails where anything stands, so a name that someone set up
// beforehand is never taken over, and the new folder inherits the user's temporary folder's rights.
fs::path MakePrivateFolder(const fs::path& temporary) {
    const std::string prefix = std::string(NamePrefix) + std::to_string(ThisProcess()) + "-";
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        const fs::path folder = temporary / (prefix + std::to_string(random() % 1000000u));
        if (MadeNew(folder)) return folder;
        if (attempt == 100) throw zuv::CannotCreateFile(zuv::native::PathText(folder), ERROR_ALREADY_EXISTS);
    }
}

// Nothing holds a folder on Windows: the process number alone tells. What a program still holds open
// stays, and is tried again at the next start.
void RemoveUnlessHeld(const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

#else

// A folder that a running program holds stays; links in it are removed, never followed.
void RemoveUnlessHeld(const fs::path& folder) { zuv::native::RemoveFolderIfStale(folder); }

std::uint64_t ThisProcess() { return static_cast<std::uint64_t>(::getpid()); }

// A process that has ended but that its parent has not yet waited for (a zombie) still has its number.
bool Zombie(pid_t id) {
    std::ifstream status("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(status, line)) return false;
    // "PID (NAME) STATE ...", where NAME may hold any character: the state follows the last ")".
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool ProcessEnded(std::uint64_t process) {
    const auto id = static_cast<pid_t>(process);
    if (id <= 0 || static_cast<std::uint64_t>(id) != process) return true;
    // EPERM: the process runs under another user, and so it is not gone.
    if (::kill(id, 0) != 0) return errno == ESRCH;
    return Zombie(id);
}

// A folder itself (never a link) that this user owns: others' folders in the shared temporary folder
// are theirs to keep.
bool FolderOfThisUser(const fs::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

// mkdtemp makes the folder under a name that was free, with mode 0700 from its first moment.
fs::path MakePrivateFolder(const fs::path& temporary) {
    const std::string pattern =
        (temporary / (std::string(NamePrefix) + std::to_string(ThisProcess()) + "-XXXXXX")).native();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) throw zuv::CannotCreateFile(pattern, errno);
    return fs::path(name.data());
}

#endif

}  // namespace

fs::path PrivateFolder::NewFolder() {
    if (path_.empty()) {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        if (error) throw zuv::CannotCreateFile(std::string(NamePrefix), error.value());
        path_ = MakePrivateFolder(temporary);
        hold_ = zuv::native::HoldFolder(path_);
        taken_ = 0;
    }
    for (;;) {
        const fs::path folder = path_ / std::to_string(++taken_);
        if (MadeNew(folder)) return folder;
    }
}

bool PrivateFolder::Holds(const fs::path& file) const {
    if (path_.empty()) return false;
    const auto below = [](const fs::path& folder, const fs::path& path) {
        const auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
        return inFolder == folder.end() && inPath != path.end();
    };
    if (below(path_, file.lexically_normal())) return true;
    // The system may name the same folder otherwise (a short name on Windows, a link to the temporary
    // folder): their real paths decide.
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(path_, error);
    if (error) return false;
    const fs::path real = fs::weakly_canonical(file, error);
    return !error && below(folder, real);
}

void PrivateFolder::Remove() {
    if (path_.empty()) return;
    // Best effort at shut-down: a file that an application still holds open on Windows stays, and there
    // is no one left to tell; the next start removes the rest.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    path_.clear();
    if (hold_ != zuv::native::InvalidHandle) zuv::native::Close(hold_);
    hold_ = zuv::native::InvalidHandle;
}

void RemoveFoldersOfEndedRuns() {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) RemoveFoldersOfEndedRuns(temporary);
}

void RemoveFoldersOfEndedRuns(const fs::path& temporary) {
    std::error_code error;
    fs::directory_iterator folders(temporary, error);
    for (; !error && folders != fs::directory_iterator(); folders.increment(error)) {
        const fs::path& folder = folders->path();
        const std::optional<std::uint64_t> process = ProcessOfFolder(folder);
        if (!process || *process == ThisProcess() || !ProcessEnded(*process) || !FolderOfThisUser(folder))
            continue;
        RemoveUnlessHeld(folder);
    }
}

}  // namespace zuv::app
