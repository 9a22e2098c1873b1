// A fresh folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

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
