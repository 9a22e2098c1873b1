// Any bytes as a stored name, and as a package's file name: the paths the engine derives from them.
//
// The unpack to disk trusts these paths once a name has passed the safety check, so the check and the
// mapping must agree for every byte sequence: a name that passes maps to a folder and a file that lie
// at or below the package folder with no ".." left after lexical normalisation, the file directly in
// its folder; and no component either of them adds may hold a separator or a drive prefix, or consist
// of dots and spaces with "..", which Windows would read as the parent, so that the tree stays the
// same on every system. A package's own file name gives a folder at or below the destination, and
// never one that Windows reads as the parent, or a zuv::Error before anything is made (separators and
// drives cannot reach it there: the system's own file name has none).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "zuv/common/errors.h"
#include "zuv/unpack/output_paths.h"
#include "zuv/read/stored_name.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// `path` lexically at or below `base`, component by component: "/d/pkgx" is not below "/d/pkg".
bool AtOrBelow(const fs::path& path, const fs::path& base) {
    const fs::path normal = path.lexically_normal();
    const fs::path normalBase = base.lexically_normal();
    auto at = normal.begin();
    for (const fs::path& component : normalBase) {
        if (at == normal.end() || *at != component) return false;
        ++at;
    }
    for (; at != normal.end(); ++at) {
        if (*at == "..") return false;
    }
    return true;
}

bool ActsAsParentOnWindows(const std::string& component) {
    return component.find("..") != std::string::npos &&
           component.find_first_not_of(". ") == std::string::npos;
}

bool PortableComponent(const std::string& component) {
    const bool drive = component.size() >= 2 && component[1] == ':' &&
                       std::isalpha(static_cast<unsigned char>(component[0]));
    return !drive && component.find_first_of("/\\") == std::string::npos && !ActsAsParentOnWindows(component);
}

void CheckAddedComponents(const fs::path& path, const fs::path& base, std::string_view name) {
    for (const fs::path& component : path.lexically_relative(base)) {
        if (!PortableComponent(component.string())) {
            zuv::fuzz::Violation("the name \"" + std::string(name) + "\" adds the component " +
                                 Quoted(component));
        }
    }
}

void CheckEntryPaths(std::string_view name) {
    static const fs::path packageFolder = "/destination/package";
    if (zuv::IsUnsafeName(name)) return;
    const zuv::EntryPaths paths = zuv::EntryOutputPaths(packageFolder, name);
    const std::string shown = "the name \"" + std::string(name) + "\" maps to folder " +
                              Quoted(paths.folder) + " and file " + Quoted(paths.file);
    if (!AtOrBelow(paths.folder, packageFolder) || !AtOrBelow(paths.file, packageFolder)) {
        zuv::fuzz::Violation(shown + ", outside " + Quoted(packageFolder));
    }
    if (paths.file.parent_path() != paths.folder)
        zuv::fuzz::Violation(shown + ": the file is not in the folder");
    CheckAddedComponents(paths.folder, packageFolder, name);
    CheckAddedComponents(paths.file, packageFolder, name);
}

void CheckPackageFolder(std::string_view packageFileName) {
    static const fs::path destination = "/destination";
    fs::path folder;
    try {
        folder = zuv::PackageFolder(destination, fs::path(std::string(packageFileName)));
    } catch (const zuv::Error&) {
        return;  // refused before anything is made
    }
    if (!AtOrBelow(folder, destination)) {
        zuv::fuzz::Violation("the package \"" + std::string(packageFileName) + "\" gives the folder " +
                             Quoted(folder));
    }
    if (ActsAsParentOnWindows(folder.lexically_relative(destination).string())) {
        zuv::fuzz::Violation("the package \"" + std::string(packageFileName) + "\" gives the folder " +
                             Quoted(folder) + ", the parent on Windows");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckEntryPaths(bytes);
    CheckPackageFolder(bytes);
    return 0;
}
