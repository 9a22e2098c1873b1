#include "zuv/read/name_pattern.h"

#include <cstddef>
#include <optional>
#include <string>

namespace zuv {

namespace {

// Text as code points. A byte that is no part of valid UTF-8 stands for itself, as one character of
// its own above the Unicode range, so that every name can be matched and no two bytes look alike.
std::u32string Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (valid) {
            out += code;
            i += length;
        } else {
            out += static_cast<char32_t>(0x110000 + lead);
            ++i;
        }
    }
    return out;
}

bool InClass(std::u32string_view name, char32_t c) {
    const bool ascii = c < 0x80;
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    const bool graph = c > 0x20 && c < 0x7F;
    if (name == U"alpha") return upper || lower;
    if (name == U"digit") return digit;
    if (name == U"alnum") return upper || lower || digit;
    if (name == U"upper") return upper;
    if (name == U"lower") return lower;
    if (name == U"space") return c == ' ' || (c >= '\t' && c <= '\r');
    if (name == U"blank") return c == ' ' || c == '\t';
    if (name == U"punct") return graph && !upper && !lower && !digit;
    if (name == U"xdigit") return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (name == U"cntrl") return ascii && (c < 0x20 || c == 0x7F);
    if (name == U"print") return graph || c == ' ';
    if (name == U"graph") return graph;
    return false;
}

enum class SetResult { Match, NoMatch, NotASet };

// Matches `c` against the set that starts at pattern[at] == '['; on a match or a mismatch, `at` moves
// past the set.
SetResult MatchSet(std::u32string_view pattern, std::size_t& at, char32_t c) {
    std::size_t i = at + 1;
    bool negated = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negated = true;
        ++i;
    }
    bool matched = false;
    bool first = true;
    while (true) {
        if (i >= pattern.size()) return SetResult::NotASet;
        char32_t low = pattern[i];
        if (low == ']' && !first) break;
        first = false;
        if (low == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            const std::size_t end = pattern.find(U":]", i + 2);
            if (end == std::u32string_view::npos) return SetResult::NotASet;
            matched = matched || InClass(pattern.substr(i + 2, end - i - 2), c);
            i = end + 2;
            continue;
        }
        if (low == '\\' && i + 1 < pattern.size()) low = pattern[++i];
        ++i;
        char32_t high = low;
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            high = pattern[i + 1];
            i += 2;
            if (high == '\\' && i < pattern.size()) high = pattern[i++];
        }
        if (low <= c && c <= high) matched = true;
    }
    at = i + 1;
    return matched != negated ? SetResult::Match : SetResult::NoMatch;
}

// Whether the pattern character (or set) at `p` matches `c`; moves `p` past it.
bool MatchOne(std::u32string_view pattern, std::size_t& p, char32_t c) {
    const char32_t head = pattern[p];
    if (head == '?') {
        ++p;
        return true;
    }
    if (head == '[') {
        std::size_t at = p;
        const SetResult result = MatchSet(pattern, at, c);
        if (result != SetResult::NotASet) {
            p = at;
            return result == SetResult::Match;
        }
    }
    if (head == '\\' && p + 1 < pattern.size()) ++p;
    return pattern[p++] == c;
}

}  // namespace

bool MatchesPattern(std::string_view patternText, std::string_view nameText) {
    const std::u32string pattern = Decode(patternText);
    const std::u32string name = Decode(nameText);
    // Greedy, with a return to the last "*": since "*" matches every character, the last star alone
    // decides, and the match takes time proportional to pattern times name at worst.
    std::size_t p = 0, n = 0;
    std::optional<std::size_t> starP, starN;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        std::size_t next = p;
        if (p < pattern.size() && !(pattern[p] == '\\' && p + 1 == pattern.size()) && MatchOne(pattern, next, name[n])) {
            p = next;
            ++n;
            continue;
        }
        if (!starP) return false;
        p = *starP;
        n = ++*starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool HasUnclosedSet(std::string_view patternText) {
    const std::u32string pattern = Decode(patternText);
    for (std::size_t p = 0; p < pattern.size();) {
        if (pattern[p] == '[') {
            std::size_t at = p;
            if (MatchSet(pattern, at, 0) == SetResult::NotASet) return true;
            p = at;
            continue;
        }
        p += pattern[p] == '\\' ? 2 : 1;
    }
    return false;
}

}  // namespace zuv
