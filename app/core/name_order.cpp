#include "app/core/name_order.h"

#include <cstring>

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
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The key of the component [at, end), which holds no separator, without its folder or file mark.
char* WriteComponent(char* out, const char* at, const char* end) {
    while (at < end) {
        const char c = *at;
        if (IsDigit(c)) {
            const char* runEnd = at + 1;
            while (runEnd < end && IsDigit(*runEnd)) ++runEnd;
            // Leading zeros add nothing to the value; the run keeps at least one digit.
            while (at + 1 < runEnd && *at == '0') ++at;
            const auto digits = static_cast<std::size_t>(runEnd - at);
            *out++ = DigitsMark;
            *out++ = static_cast<char>(digits < LongestCountedRun + 1 ? digits : LongestCountedRun + 1);
            std::memcpy(out, at, digits);
            out += digits;
            at = runEnd;
            continue;
        }
        if (c == 0 || c == Escape) {
            *out++ = Escape;
            *out++ = static_cast<char>(c + 1);
        } else {
            *out++ = Folded(c);
        }
        ++at;
    }
    *out++ = '\0';
    return out;
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

std::string NameSortKey(std::string_view name) {
    std::string key(NameSortKeyBound(name), '\0');
    key.resize(static_cast<std::size_t>(WriteNameSortKey(key.data(), name) - key.data()));
    return key;
}

// A byte takes at most three key bytes (a digit alone: mark, length, digit), a separator two (the
// component's end and the next one's mark); the first mark and the last end add two.
std::size_t NameSortKeyBound(std::string_view name) { return 3 * name.size() + 2; }

char* WriteNameSortKey(char* out, std::string_view name) {
    const char* at = name.data();
    const char* const end = at + name.size();
    while (true) {
        const char* componentEnd = at;
        while (componentEnd < end && !IsSeparator(*componentEnd)) ++componentEnd;
        const bool folder = componentEnd < end;
        *out++ = folder ? FolderMark : FileMark;
        out = WriteComponent(out, at, componentEnd);
        if (!folder) return out;
        at = componentEnd + 1;
    }
}

int CompareNames(std::string_view a, std::string_view b) {
    // std::string and std::string_view compare their bytes as unsigned char.
    if (const int keys = NameSortKey(a).compare(NameSortKey(b))) return Sign(keys);
    return Sign(a.compare(b));
}

}  // namespace zuv::app
