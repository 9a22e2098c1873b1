// Reading a package's directory for a command, the way the window's Open command does.
#pragma once

#include <stdexcept>
#include <string>

#include "zuv/package_entry.h"

namespace zuv::cli {

// A failure of the tool itself rather than of the library ("not a ZUV package: PATH").
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failure for a file whose signature is not ".zuv": "not a ZUV package: PATH", with the path as the
// user gave it.
ToolError NotAPackage(const std::string& package);

// The complete entry table of `package`. Throws the library's failure of the walk, or ToolError when
// the signature does not match; `package` is named in that message as the user gave it.
PackageDirectory OpenPackage(const std::string& package);

}  // namespace zuv::cli
