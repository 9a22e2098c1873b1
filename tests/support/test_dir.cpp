/*
 * Makes uniquely named test folders and lists and removes trees without following links. On
 * Windows the walk calls FindFirstFileW on "\\?\" paths, so paths past MAX_PATH work, and it does
 * not enter reparse points. On POSIX, recursive_directory_iterator with symlink_status does the
 * same. RemoveTree relies on ListTree putting each folder before its contents and deletes in
 * reverse order. TestDir makes a folder in the temp folder on construction and removes it on
 * destruction.
 */
#include "tests/support/test_dir.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <cstdint>
#include <random>
#include <stdexcept>
#include <system_error>

namespace zuv::testing {

namespace fs = std::filesystem;

fs::path MakeUniqueFolder(const fs::path& base, const std::string& prefix) {
    // One generator serves every call; it is seeded from random_device only once.
    static std::mt19937_64 random{std::random_device{}()};
    constexpr char Hex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        // Twelve hex digits from the low 48 bits, lowest nibble first.
        for (std::uint64_t bits = random(), i = 0; i < 12; ++i, bits >>= 4) name += Hex[bits & 0xF];
        std::error_code error;
        // create_directory returns false when the name is taken, so a clash, like any error, only
        // costs an attempt; after 100 failed attempts the function throws.
        if (fs::create_directory(base / name, error)) return fs::absolute(base / name);
    }
    throw std::runtime_error("cannot make a test folder in " + base.string());
}

#ifdef _WIN32
namespace {
void ListBelow(const std::wstring& folder, const std::string& keyPrefix, std::vector<TreeItem>& items) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // Skips the entries for the folder itself and its parent, which would otherwise loop.
        if (name == L"." || name == L"..") continue;
        const std::u8string utf8 = fs::path(name).u8string();
        TreeItem item{folder + L"\\" + name, keyPrefix + std::string(utf8.begin(), utf8.end()),
                      (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                      (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0};
        items.push_back(item);
        // The folder is pushed before recursing, which gives the folders-first order. A reparse
        // point is listed but not entered, so the walk never leaves the tree through a link.
        if (item.folder && !item.link) ListBelow(item.path.native(), item.key + "/", items);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}
}  // namespace

std::vector<TreeItem> ListTree(const fs::path& root) {
    std::vector<TreeItem> items;
    // The "\\?\" prefix works only with absolute paths with backslashes, hence absolute and
    // make_preferred.
    ListBelow(L"\\\\?\\" + fs::absolute(root).make_preferred().native(), "", items);
    return items;
}

void RemoveTree(const fs::path& root) noexcept {
    try {
        const std::vector<TreeItem> items = ListTree(root);
        // Reverse order empties each folder before removing it; attributes are reset first, so
        // read-only items can be deleted.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            ::SetFileAttributesW(it->path.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A link to a folder carries the folder attribute, so RemoveDirectoryW removes the
            // link and not what it points to.
            if (it->folder) {
                ::RemoveDirectoryW(it->path.c_str());
            } else {
                ::DeleteFileW(it->path.c_str());
            }
        }
        ::RemoveDirectoryW((L"\\\\?\\" + fs::absolute(root).make_preferred().native()).c_str());
    } catch (...) {
    }
}
#else
// The iterator does not follow folder links by default, and symlink_status describes the link
// itself. Errors throw.
std::vector<TreeItem> ListTree(const fs::path& root) {
    std::vector<TreeItem> items;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        items.push_back({it->path(), it->path().lexically_relative(root).generic_string(), fs::is_directory(status),
                         fs::is_symlink(status)});
    }
    return items;
}

void RemoveTree(const fs::path& root) noexcept {
    std::error_code ignored;
    if (fs::is_symlink(root, ignored)) {  // the link goes, never what it points to
        fs::remove(root, ignored);
        return;
    }
    // Tests may leave read-only files and folders behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // Links are skipped because permissions would change their target; owner rights are added
        // so read-only folders can be emptied.
        if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    // remove_all removes links, never what they point to, and reports errors only through
    // `ignored`.
    fs::remove_all(root, ignored);
}
#endif

std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    for (const TreeItem& item : ListTree(root)) {
        // Only items not marked as folders are kept, so links to files count as files.
        if (!item.folder) files.insert(item.key);
    }
    return files;
}

TestDir::TestDir() : path_(MakeUniqueFolder(fs::temp_directory_path(), "zuv-test-")) {}

TestDir::~TestDir() { RemoveTree(path_); }

}  // namespace zuv::testing
