#include "zuv/read/stored_name.h"

#include <cctype>

namespace zuv {

namespace {
// "C:" in front of a component is a drive on Windows, where appending such a component to a path
// replaces the path: "a/C:/x" would land on drive C. It is refused everywhere, so that every system
// writes the same tree for one package.
bool HasDrivePrefix(std::string_view component) {
    return component.size() >= 2 && component[1] == ':' && std::isalpha(static_cast<unsigned char>(component[0]));
}
}  // namespace

bool IsUnsafeName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return true;
    if (!name.empty() && IsNameSeparator(name.front())) return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsNameSeparator(name[end])) ++end;
        std::string_view component = name.substr(start, end - start);
        if (ActsAsParent(component) || HasDrivePrefix(component)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace zuv
