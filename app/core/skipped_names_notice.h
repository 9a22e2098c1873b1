// What the window tells the user, once at the end of an unpack, of the stored files it did not write:
// names that would have left the package folder or that the system cannot hold, and entries below a
// link in the package folder.
#pragma once

#include <string>
#include <vector>

#include "zuv/common/entry_notices.h"

namespace zuv::app {

struct SkippedName {
    std::string name;  // as stored
    zuv::SkipReason reason;
};

struct SkippedNamesNotice {
    // The warning box's text (UTF-8): a count, then the first names with their reasons.
    std::string text;
    // Every name with its reason, one per line, when the text could not list them all; else empty.
    std::string details;
};

// A package can hold thousands of such names; the text lists the first ten, the details all of them.
SkippedNamesNotice SkippedNamesText(const std::vector<SkippedName>& skipped);

}  // namespace zuv::app
