#include "zuv/output_paths.h"

#include <cctype>

#include "zuv/ansi_text.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

fs::path PackageFolderName(const fs::path& package) {
    std::string name = package.filename().string();
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return fs::path(name);
}

fs::path PackageFolder(const fs::path& destination, const fs::path& package) {
    return destination / PackageFolderName(package);
}

bool IsUnsafeName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return true;
    if (!name.empty() && IsSeparator(name.front())) return true;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

EntryPaths EntryOutputPaths(const fs::path& packageFolder, std::string_view storedName) {
    // Build the relative path one component at a time, so "\" separates folders on POSIX too and an
    // empty component (as in "a//b") adds nothing.
    std::string text = AnsiToUtf8(storedName);
    fs::path folder = packageFolder;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsSeparator(text[i])) {
            if (i > start) folder /= text.substr(start, i - start);
            start = i + 1;
        }
    }
    std::string fileName = text.substr(start);
    // A name without a file part names its folder: the later create fails on it, as it must.
    fs::path file = fileName.empty() ? folder / "" : folder / fileName;
    return {folder, file};
}

}  // namespace zuv
