// The order in which the grid sorts stored names, as a file manager sorts them: folder by folder, a
// folder's subfolders before its files, letters without regard to case, and a run of digits by its
// value ("file2" before "file10").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zuv::app {

// The key whose bytes, compared as unsigned, give that order: each path component ("/" or "\" ends
// one) as a byte that puts a folder before a file, its text with ASCII letters in lower case and each
// run of digits as its length and its digits without leading zeros, and a 0 byte. A run of more than
// 254 significant digits compares by its digits after all shorter ones. Names that read alike ("File1",
// "file01") have equal keys.
std::string NameSortKey(std::string_view name);
// The most bytes that the key of `name` can take.
std::size_t NameSortKeyBound(std::string_view name);
// Writes the key of `name` at `out`, which has room for NameSortKeyBound(name) bytes, and returns the
// end of what it wrote; so that many keys share one buffer, made without a check per byte.
char* WriteNameSortKey(char* out, std::string_view name);

// Below zero when stored name `a` goes before `b`, above zero when after, zero only for equal names:
// by NameSortKey, then by the names' bytes, so that the order is total.
int CompareNames(std::string_view a, std::string_view b);

}  // namespace zuv::app
