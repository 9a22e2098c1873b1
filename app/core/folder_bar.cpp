/*
 * Converts between FolderTree paths and the path bar's text, and words the failure for a path that
 * names no folder.
 */
#include "app/core/folder_bar.h"

namespace zuv::app {

std::string FolderPathText(std::string_view folder) {
    // The package folder "" shows as "/", and "a/b" shows as "/a/b".
    return '/' + std::string(folder);
}

std::string FolderOfPathText(std::string_view text) {
    std::string folder;
    std::string component;
    const auto endComponent = [&] {
        if (component.empty()) return;
        if (!folder.empty()) folder += '/';
        folder += component;
        component.clear();
    };
    for (const char c : text) {
        // Empty components are dropped; e.g. "\a//b/" gives "a/b".
        if (c == '/' || c == '\\') {
            endComponent();
        } else {
            component += c;
        }
    }
    endComponent();
    return folder;
}

std::string NoSuchFolderText(std::string_view text) {
    return "The package has no folder \"" + std::string(text) + "\".";
}

}  // namespace zuv::app
