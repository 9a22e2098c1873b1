/*
 * Builds the tool's error for a path that names no ZUV package.
 */
#include "cli/open_package.h"

namespace zuv::cli {

ToolError NotAPackage(const std::string& package) {
    return ToolError("not a ZUV package: " + package);
}

}  // namespace zuv::cli
