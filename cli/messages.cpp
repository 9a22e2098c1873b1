#include "cli/messages.h"

#include <cstdio>
#include <string>

#include "cli/display_text.h"

namespace zuv::cli {

void PrintError(std::string_view message) {
    std::string line = "zuv: ";
    line += message;
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

void WarnUnsafeName(std::string_view storedName) {
    PrintError("skipped \"" + DisplayName(storedName) + "\": the name leads outside the package folder");
}

}  // namespace zuv::cli
