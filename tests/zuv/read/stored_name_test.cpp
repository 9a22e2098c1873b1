// Which stored names would leave the package folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuv/read/stored_name.h"

namespace zuv {
namespace {

TEST(IsUnsafeName, RefusesNamesThatLeaveThePackageFolder) {
    // Each name here must be refused: a parent component after either separator, a leading slash
    // or backslash, a drive letter on any component, dots followed by a space, or a NUL byte (the
    // string is built with length 3 so the NUL stays in).
    for (const std::string& name : std::vector<std::string>{"../x", "..", "/x", "\\x", "C:/x", "c:x", "a/../../x", "..\\x", "a\\..\\..\\x",
                             "a/..", "a/... /x", "a/.. /x", "a/C:/x", "a\\d:", std::string("a\0b", 3)}) {
        EXPECT_TRUE(IsUnsafeName(name)) << name;
    }
    // These are accepted: dots joined to letters, lone "." components, a trailing separator, the
    // empty name, and a colon after a digit.
    for (const std::string& name : std::vector<std::string>{"x", "a/b/c.txt", "a\\b", "..x", "x..", "./a/ . /b", "...x", "a/..b/c", "./a", "", "dir/", "1:x"}) {
        EXPECT_FALSE(IsUnsafeName(name)) << name;
    }
}

}  // namespace
}  // namespace zuv
