// Which names the filter keeps.
#include <gtest/gtest.h>

#include "app/core/name_filter.h"

using namespace zuv::app;

namespace {

TEST(NameFilter, SubstringOrShellPatternBothIgnoringAsciiCase) {
    const struct {
        const char* filter;
        const char* name;
        bool kept;
    } cases[] = {
        {"", "anything", true},
        {"tex", "Data/TEXTURES/wall.dds", true},
        {"WALL.D", "data/textures/wall.dds", true},
        {"wall.dds ", "wall.dds", false},
        {"*.dds", "data/textures/WALL.DDS", true},  // "*" takes "/" as well
        {"*.dds", "wall.dds.bak", false},           // a pattern matches the whole name
        {"dds", "wall.dds.bak", true},              // a substring anywhere
        {"wall?.dds", "WALL1.dds", true},
        {"[A-C]*", "banner.png", true},
        {"[!a]*", "Apple", false},
        {"caf\xC3\xA9", "CAF\xE9.txt", true},   // a stored Windows-1252 name, typed in UTF-8
        {"caf\xC3\x89", "caf\xE9.txt", false},  // only ASCII letters fold
        {"?", "\xE9", true},                    // one character, two bytes of UTF-8
        {"a[b", "A[B", true},                   // "[" without "]" is itself
        {"m*p?/*.DDS", "Maps/textures/x.dds", true},
        {"m*p?/*.DDS", "Maps/textures/x.dd", false},
        {"*\\*x", "a*x", true},  // an escaped "*" is itself
        {"*\\*x", "abx", false},
        {"*[.]dds*", "wall.dds.bak", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameFilter(c.filter).Keeps(c.name), c.kept) << c.filter << " / " << c.name;
    }
    EXPECT_FALSE(NameFilter("").Active());
    EXPECT_TRUE(NameFilter(" ").Active());
}

}  // namespace
