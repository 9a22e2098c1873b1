// What a command says when the file it was given is no package.
#pragma once

#include <stdexcept>
#include <string>

namespace zuv::cli {

// A failure of the tool itself rather than of the library ("not a ZUV package: PATH").
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failure for a file whose signature is not ".zuv": "not a ZUV package: PATH", with the path as the
// user gave it. The window says nothing about a wrong file; a tool run from a script must say why it
// stopped.
ToolError NotAPackage(const std::string& package);

}  // namespace zuv::cli
