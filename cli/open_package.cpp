#include "cli/open_package.h"

#include "cli/platform.h"
#include "zuv/directory_walk.h"

namespace zuv::cli {

// The window says nothing about a wrong file; a tool run from a script must say why it stopped.
ToolError NotAPackage(const std::string& package) {
    return ToolError("not a ZUV package: " + package);
}

PackageDirectory OpenPackage(const std::string& package) {
    std::optional<PackageDirectory> directory = ReadPackageDirectory(ArgumentPath(package));
    if (!directory) throw NotAPackage(package);
    return std::move(*directory);
}

}  // namespace zuv::cli
