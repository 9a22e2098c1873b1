// The main window's caption: the listed package's file name before the application's title, so that
// the task bar and the window switcher tell windows apart.
#pragma once

#include <filesystem>
#include <string>

namespace zuv::app {

// "PACKAGE - ZUV Unpacker" (UTF-8) while `listedPackage` is listed, the application's title while it is
// empty (no package listed).
std::string WindowTitle(const std::filesystem::path& listedPackage);

}  // namespace zuv::app
