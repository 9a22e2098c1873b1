// The order in which the grid sorts stored names, as a file manager sorts them: folder by folder, a
// folder's subfolders before its files, letters without regard to case, and a run of digits by its
// value ("file2" before "file10").
#pragma once

#include <string_view>

namespace zuv::app {

// Below zero when stored name `a` goes before `b`, above zero when after, zero only for equal names:
// names that read alike ("File1", "file01") are ordered by their bytes, so that the order is total.
// Stored names separate folders by "/" or "\"; bytes above ASCII compare by value.
int CompareNames(std::string_view a, std::string_view b);

}  // namespace zuv::app
