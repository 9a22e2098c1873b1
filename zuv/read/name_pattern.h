// The shell patterns that select stored names (an extract's selection, a listing's filter), matched the same way
// on every system.
//
// The rules are those of POSIX fnmatch() without flags, over characters rather than bytes (UTF-8 text):
// "*" matches any run of characters, "/" and a leading "." included; "?" matches one character;
// "[...]" one of a set, with ranges ("a-z", by code point), "!" or "^" in front for the complement,
// "]" first taken as itself, and the classes [:alpha:], [:digit:], [:alnum:], [:upper:], [:lower:],
// [:space:], [:blank:], [:punct:], [:xdigit:], [:cntrl:], [:print:] and [:graph:] (ASCII characters
// only, so that no locale changes what a pattern selects); "\" takes the next character as itself.
// A "[" without its "]" is an ordinary character.
#pragma once

#include <string_view>

namespace zuv {

// Returns whether `name` (UTF-8) matches `pattern` whole. Never throws; bytes that are not UTF-8 match
// only themselves.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// Whether `pattern` holds a "[" that opens no set (one without its "]", or with a "[:" class left
// open): such a "[" matches only itself, which a person who typed it rarely means.
bool HasUnclosedSet(std::string_view pattern);

}  // namespace zuv
