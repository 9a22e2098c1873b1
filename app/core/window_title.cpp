/*
 * Builds the window caption from the listed package's file name, or the bare application title.
 */
#include "app/core/window_title.h"

#include "app/core/application_title.h"
#include "zuv/io/native_file_internal.h"

namespace zuv::app {

std::string WindowTitle(const std::filesystem::path& listedPackage) {
    if (listedPackage.empty()) return ApplicationTitle;
    // The folder part is dropped, leaving only the file name.
    return zuv::native::PathText(listedPackage.filename()) + " - " + ApplicationTitle;
}

}  // namespace zuv::app
