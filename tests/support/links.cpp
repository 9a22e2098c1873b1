/*
 * Makes symbolic links for the tests and tells whether the system can make them at all. On
 * Windows, MakeLink asks for a link that needs no privilege, then accepts it only when IsLink
 * finds a reparse point at the path, and throws otherwise. SystemMakesLinks tries once with a
 * probe link in the temp folder and keeps that answer for the rest of the process. On POSIX the
 * standard library makes the link, and links are taken to be possible.
 */
#include "tests/support/links.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/support/test_dir.h"

namespace zuv::testing {

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {
bool IsLink(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
}  // namespace

void MakeLink(const fs::path& target, const fs::path& link, bool folder) {
    std::error_code ignored;
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // A relative target is looked up from the link's own folder, as the link will resolve it:
    // target "data" for link "run/l" checks "run/data".
    if (folder || fs::is_directory(link.parent_path() / target, ignored)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    const std::wstring to = fs::path(target).make_preferred().native();
    // The call reporting success is not enough; a reparse point must also stand at the link's
    // path.
    if (!::CreateSymbolicLinkW(link.c_str(), to.c_str(), flags) || !IsLink(link)) {
        throw std::runtime_error("cannot make the link " + ShownPath(link));
    }
}

bool SystemMakesLinks() {
    // A function-local static, so the probe runs only on the first call.
    static const bool makes = [] {
        const fs::path probe = fs::temp_directory_path() / "zuv-link-probe";
        std::error_code ignored;
        // Clears a probe left by an earlier run, since the call fails when the path is taken.
        fs::remove(probe, ignored);
        // The target need not exist: a dangling link shows that links can be made.
        const bool made = ::CreateSymbolicLinkW(probe.c_str(), L"nowhere", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                          IsLink(probe);
        ::DeleteFileW(probe.c_str());
        return made;
    }();
    return makes;
}
#else
void MakeLink(const fs::path& target, const fs::path& link, bool folder) {
    if (folder) {
        fs::create_directory_symlink(target, link);
    } else {
        fs::create_symlink(target, link);
    }
}

bool SystemMakesLinks() { return true; }
#endif

}  // namespace zuv::testing
