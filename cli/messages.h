// The lines `zuv` writes on stderr, all with the tool's name in front, as command-line tools do.
#pragma once

#include <string_view>

namespace zuv::cli {

// "zuv: MESSAGE" on stderr. Failures pass the library's text unchanged.
void PrintError(std::string_view message);

// The warning for a stored name that would leave the package folder, which is skipped.
void WarnUnsafeName(std::string_view storedName);

}  // namespace zuv::cli
