#include "app/core/private_folder.h"

#include <algorithm>
#include <random>
#include <string>
#include <system_error>

#include "zuv/common/errors.h"
#include "zuv/io/native_file_internal.h"

namespace zuv::app {

namespace fs = std::filesystem;

namespace {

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

// A folder that did not exist before, made by this call: a name that someone set up in the shared
// temporary folder beforehand is never taken over.
fs::path MakeOwnFolder() {
    const fs::path temporary = fs::temp_directory_path();
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        const fs::path folder =
            temporary / ("zuv-unpacker-" + std::to_string(random()) + std::to_string(random()));
        if (MadeNew(folder)) {
            std::error_code ignored;  // the user alone reads it where the system has such rights
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ignored);
            return folder;
        }
        if (attempt == 100) throw zuv::CannotCreateFile(zuv::native::PathText(folder), 0);
    }
}

}  // namespace

fs::path PrivateFolder::NewFolder() {
    if (path_.empty()) {
        path_ = MakeOwnFolder();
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
    // is no one left to tell.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    path_.clear();
}

}  // namespace zuv::app
