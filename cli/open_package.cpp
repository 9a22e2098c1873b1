#include "cli/open_package.h"

#include "cli/platform.h"
#include "zuv/directory_walk.h"

namespace zuv::cli {

PackageDirectory OpenPackage(const std::string& package) {
    std::optional<PackageDirectory> directory = ReadPackageDirectory(ArgumentPath(package));
    // The window says nothing about a wrong file; a tool run from a script must say why it stopped.
    if (!directory) throw ToolError("not a ZUV package: " + package);
    return std::move(*directory);
}

}  // namespace zuv::cli
