// The patterns of `zuv extract` follow fnmatch() without flags, the same on every system. On POSIX the
// table is also held against the C library's fnmatch() itself.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fnmatch.h>

#include <clocale>
#endif

#include <string>

#include "zuv/read/name_pattern.h"

namespace zuv {
namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

const PatternCase Cases[] = {
    // "*" crosses folders and takes a leading "."; "?" takes one character, not one byte.
    {"*", "", true},           {"*", "/.x", true},           {"*.txt", "docs/a.txt", true},
    {"a*b", "a/x/b", true},    {"a*b", "a/x/bc", false},     {"*a*a*a*", "aXaYa", true},
    {"?", "\xC3\xA9", true},   {"\xC3\xA9?", "\xC3\xA9z", true},
    {"a?c", "a/c", true},      {"", "", true},               {"", "a", false},
    // Sets: ranges, complements both ways, "]" first, "-" at either end, escapes, classes.
    {"[a-c]x", "bx", true},    {"[a-c]x", "dx", false},      {"[z-a]", "m", false},
    {"[!a]", "b", true},       {"[^a]", "a", false},         {"[!]]", "a", true},
    {"[]]", "]", true},        {"[]-a]", "^", true},         {"[a-]", "-", true},
    {"[!-]", "-", false},      {"[\\]]", "]", true},         {"[[]", "[", true},
    {"*.[ch]", "dir/x.h", true}, {"[[:digit:]-z]", "-", true}, {"[[:alpha:]]", "Q", true},
    {"[[:alpha:]]", "1", false}, {"[[:upper:][:digit:]]", "7", true}, {"[[:space:]]", "\t", true},
    {"[[:punct:]]", "!", true}, {"[[:xdigit:]]", "g", false},  {"[[:foo:]]", "a", false},
    {"[:alpha:]", "a", true},
    // A "[" without its "]" is itself; "\" takes the next character as itself, and alone at the end
    // matches nothing.
    {"[a", "[a", true},        {"a[", "a[", true},           {"[[:alpha:]", "[", false},
    {"\\*", "*", true},        {"\\*", "a", false},          {"a\\", "a\\", false},
    {"a\\", "a", false},       {"[\\", "[\\", false},
};

TEST(Patterns, FollowTheRulesOfFnmatchWithoutFlags) {
    for (const PatternCase& c : Cases) {
        EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
    }
}

#ifndef _WIN32
TEST(Patterns, AgreeWithTheCLibrary) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const PatternCase& c : Cases) {
        EXPECT_EQ(fnmatch(c.pattern, c.name, 0) == 0, c.matches) << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
    }
    std::setlocale(LC_CTYPE, previous.c_str());
}
#endif

TEST(Patterns, OneCharacterIsNeverTwo) {
    // glibc's fnmatch() in C.UTF-8 lets "??" match the one character "é"; ours does not.
    EXPECT_FALSE(MatchesPattern("??", "\xC3\xA9"));
    EXPECT_TRUE(MatchesPattern("a?", "a\xE6\x97\xA5"));
}

TEST(Patterns, AByteOutsideUtf8IsACharacterOfItsOwn) {
    EXPECT_TRUE(MatchesPattern("a?b", "a\xFF" "b"));
    EXPECT_FALSE(MatchesPattern("a\xFF", "a\xFE"));
    EXPECT_TRUE(MatchesPattern("*\xFF", "xy\xFF"));
}

TEST(Patterns, ManyStarsOverALongNameTakeLittleTime) {
    // Backtracking to the last star only: this would take very long with one branch per star.
    const std::string name(4000, 'a');
    EXPECT_FALSE(MatchesPattern("*a*a*a*a*a*a*a*a*b", name));
}

}  // namespace
}  // namespace zuv
