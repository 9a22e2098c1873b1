// Whether a dropped file's name marks it as a package.
#pragma once

#include <filesystem>

namespace zuv::app {

// The extension is what follows the last ".", "\" or ":" of the name, from that "." on; it is empty when
// the last of them is "\" or ":", or when none occurs. Only ".zuv" exactly, in that case, marks a package:
// "pack.zuv" and a bare ".zuv" do, "PACK.ZUV", "pack.zuv.bak" and "pack" do not. The name is taken as the
// system spells it (UTF-8 bytes or UTF-16 units); the characters that decide are all ASCII.
bool HasPackageExtension(const std::filesystem::path& name);

}  // namespace zuv::app
