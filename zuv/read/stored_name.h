// The rules that hold for a stored name whatever is done with it: which bytes separate folders, and which
// names would leave the folder they are unpacked into. The writer refuses what unpacking would skip.
#pragma once

#include <string_view>

namespace zuv {

// "/" and "\" both separate folders in a stored name, on every system.
constexpr bool IsNameSeparator(char c) { return c == '/' || c == '\\'; }

// Whether `component` acts as "..": Windows drops trailing dots and spaces from a component, so ".. " or
// "..." do too.
template <typename Char>
bool ActsAsParent(std::basic_string_view<Char> component) {
    const Char dots[] = {Char('.'), Char('.'), Char(0)};
    const Char dotsAndSpaces[] = {Char('.'), Char(' '), Char(0)};
    return component.find(dots) != std::basic_string_view<Char>::npos &&
           component.find_first_not_of(dotsAndSpaces) == std::basic_string_view<Char>::npos;
}

// Returns whether a stored name would leave the package folder: a leading "/" or "\", a drive letter
// and ":" in front of the name or of any of its components, a ".." component (also "..." or ".. ", which
// Windows reads as ".."), or a NUL byte (which file systems would cut the name at). Never throws.
bool IsUnsafeName(std::string_view storedName);

}  // namespace zuv
