// Symbolic links for the tests of the rule that nothing is written through a link.
#pragma once

#include <filesystem>

namespace zuv::testing {

// Whether this system lets the tests make symbolic links: POSIX does; Windows does with developer mode
// or the privilege; wine answers that it made one and makes nothing.
bool SystemMakesLinks();

// A symbolic link at `link` to `target` (a folder link where `target` is a folder, or names none yet
// and `folder` says so). Throws when the link cannot be made.
void MakeLink(const std::filesystem::path& target, const std::filesystem::path& link, bool folder = false);

}  // namespace zuv::testing
