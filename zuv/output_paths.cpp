#include "zuv/output_paths.h"

#include <cctype>

#include "zuv/native_file.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// "C:" in front of a component is a drive on Windows, where appending such a component to a path
// replaces the path: "a/C:/x" would land on drive C. It is refused everywhere, so that every system
// writes the same tree for one package.
bool HasDrivePrefix(std::string_view component) {
    return component.size() >= 2 && component[1] == ':' && std::isalpha(static_cast<unsigned char>(component[0]));
}

// Windows drops trailing dots and spaces from a component, so ".. " or "..." would act as "..".
bool ActsAsParent(std::string_view component) {
    return component.find("..") != std::string_view::npos &&
           component.find_first_not_of(". ") == std::string_view::npos;
}
}  // namespace

fs::path PackageFolderName(const fs::path& package) {
    // Not stem(): a name that is only an extension (".zuv") must give an empty folder name.
    fs::path::string_type name = package.filename().native();
    if (auto dot = name.rfind(fs::path::value_type('.')); dot != fs::path::string_type::npos) name.erase(dot);
    return fs::path(name);
}

fs::path PackageFolder(const fs::path& destination, const fs::path& package) {
    return destination / PackageFolderName(package);
}

bool IsUnsafeName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return true;
    if (!name.empty() && IsSeparator(name.front())) return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        std::string_view component = name.substr(start, end - start);
        if (ActsAsParent(component) || HasDrivePrefix(component)) return true;
        start = end + 1;
    }
    return false;
}

EntryPaths EntryOutputPaths(const fs::path& packageFolder, std::string_view storedName) {
    // Build the relative path one component at a time, so "\" separates folders on POSIX too and an
    // empty component (as in "a//b") adds nothing.
    fs::path folder = packageFolder;
    std::size_t start = 0;
    for (std::size_t i = 0; i < storedName.size(); ++i) {
        if (IsSeparator(storedName[i])) {
            if (i > start) folder /= native::StoredNamePath(storedName.substr(start, i - start));
            start = i + 1;
        }
    }
    // A name without a file part names its folder: the later create fails on it, as it must.
    fs::path file = folder / native::StoredNamePath(storedName.substr(start));
    return {folder, file};
}

}  // namespace zuv
