// A fresh folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace zuv::testing {

// Makes a new folder named `prefix` and random letters in `base`.
std::filesystem::path MakeUniqueFolder(const std::filesystem::path& base, const std::string& prefix);

// A path as the tools print it and take it as an argument: the system's separators, UTF-8.
inline std::string ShownPath(std::filesystem::path path) {
    const std::u8string text = path.make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

// Text with every "/" as the system's separator, for paths that the tools print.
inline std::string NativeSeparators(std::string text) {
    for (char& c : text) {
        if (c == '/') c = static_cast<char>(std::filesystem::path::preferred_separator);
    }
    return text;
}

// What a tree holds, for the tests' own look at it. `key` is the path below the root with "/" separators,
// in UTF-8; `path` is the full path (in its literal "\\?\" form on Windows, which the C++ library's
// own directory walk there cannot follow past MAX_PATH). Folders come before what they hold.
struct TreeItem {
    std::filesystem::path path;
    std::string key;
    bool folder = false;
    bool link = false;
};
std::vector<TreeItem> ListTree(const std::filesystem::path& root);

// The keys of every file below `root` (not of its folders).
std::set<std::string> FilesBelow(const std::filesystem::path& root);

// Removes a tree whatever it holds: read-only files, paths longer than MAX_PATH.
void RemoveTree(const std::filesystem::path& root) noexcept;

class TestDir {
public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace zuv::testing
