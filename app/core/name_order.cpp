#include "app/core/name_order.h"

#include <cstddef>

namespace zuv::app {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char Folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// The end of the digit run that starts at `at`.
std::size_t DigitsEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// One path component against another: digit runs by value, other characters folded.
int CompareComponents(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::size_t aEnd = DigitsEnd(a, i), bEnd = DigitsEnd(b, j);
            // Leading zeros add nothing to the value; of two runs without them the longer is larger.
            while (i + 1 < aEnd && a[i] == '0') ++i;
            while (j + 1 < bEnd && b[j] == '0') ++j;
            if (aEnd - i != bEnd - j) return aEnd - i < bEnd - j ? -1 : 1;
            if (const int digits = a.substr(i, aEnd - i).compare(b.substr(j, bEnd - j))) return Sign(digits);
            i = aEnd;
            j = bEnd;
            continue;
        }
        const unsigned char x = Folded(a[i]), y = Folded(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    return static_cast<int>(i < a.size()) - static_cast<int>(j < b.size());
}

}  // namespace

int CompareNames(std::string_view a, std::string_view b) {
    constexpr std::string_view separators = "/\\";
    std::size_t i = 0, j = 0;
    while (true) {
        const std::size_t aEnd = a.find_first_of(separators, i), bEnd = b.find_first_of(separators, j);
        const bool aFolder = aEnd != std::string_view::npos, bFolder = bEnd != std::string_view::npos;
        if (aFolder != bFolder) return aFolder ? -1 : 1;
        if (const int components = CompareComponents(a.substr(i, aEnd - i), b.substr(j, bEnd - j))) {
            return components;
        }
        if (!aFolder) break;
        i = aEnd + 1;
        j = bEnd + 1;
    }
    // string_view compares bytes as unsigned char.
    return Sign(a.compare(b));
}

}  // namespace zuv::app
