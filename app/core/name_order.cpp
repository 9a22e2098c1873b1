#include "app/core/name_order.h"

#include <algorithm>
#include <cstddef>

namespace zuv::app {

namespace {

// The first bytes of a component's key: a folder's before a file's.
constexpr char FolderMark = 1;
constexpr char FileMark = 2;
// A name's bytes 0 and 1 become 1 1 and 1 2, so that the 0 that ends a component stays below them all.
constexpr char Escape = 1;
// A digit run's first byte: any digit's place among the other characters, as "0" stands there.
constexpr char DigitsMark = '0';
constexpr std::size_t LongestCountedRun = 254;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void AppendComponent(std::string& key, std::string_view component) {
    for (std::size_t i = 0; i < component.size();) {
        const char c = component[i];
        if (IsDigit(c)) {
            std::size_t end = i;
            while (end < component.size() && IsDigit(component[end])) ++end;
            // Leading zeros add nothing to the value; the run keeps at least one digit.
            while (i + 1 < end && component[i] == '0') ++i;
            key += DigitsMark;
            key += static_cast<char>(std::min(end - i, LongestCountedRun + 1));
            key.append(component.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == 0 || c == Escape) {
            key += Escape;
            key += static_cast<char>(c + 1);
        } else {
            key += Folded(c);
        }
        ++i;
    }
    key += '\0';
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

std::string NameSortKey(std::string_view name) {
    std::string key;
    AppendNameSortKey(key, name);
    return key;
}

void AppendNameSortKey(std::string& key, std::string_view name) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = name.find_first_of("/\\", start);
        const bool folder = end != std::string_view::npos;
        key += folder ? FolderMark : FileMark;
        AppendComponent(key, name.substr(start, folder ? end - start : std::string_view::npos));
        if (!folder) return;
        start = end + 1;
    }
}

int CompareNames(std::string_view a, std::string_view b) {
    // std::string and std::string_view compare their bytes as unsigned char.
    if (const int keys = NameSortKey(a).compare(NameSortKey(b))) return Sign(keys);
    return Sign(a.compare(b));
}

}  // namespace zuv::app
