// The path bar above the grid while the folder view is shown: where the user is, the way up, and where
// the filter searches. Its texts are the window's own; each face draws them.
#pragma once

#include <string>
#include <string_view>

#include "app/core/folder_view.h"

namespace zuv::app {

// The tool button that shows and hides the folder view, and the path bar's parts.
inline constexpr char FoldersCaption[] = "Folders";
inline constexpr char FolderUpCaption[] = "Up";
inline constexpr char FolderPathName[] = "Folder";
inline constexpr char FolderScopeCaption[] = "Filter this folder and below";

struct FolderBar {
    bool shown = false;  // the folder view is on: the bar shows, the toggle is down
    std::string path;    // "/" for the package folder, else "/a/b" (UTF-8)
    bool upEnabled = false;
    FilterScope scope = FilterScope::WholePackage;
};

// The folder path the path bar shows for `folder` ("" for the package folder), and the folder that
// text typed into it names: "/" and "\" alike, without leading, trailing or doubled separators.
std::string FolderPathText(std::string_view folder);
std::string FolderOfPathText(std::string_view text);

// The failure when the path bar names a folder the package does not have.
std::string NoSuchFolderText(std::string_view text);

}  // namespace zuv::app
