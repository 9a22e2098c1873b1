#include "app/core/name_filter.h"

#include "zuv/read/ansi_text.h"
#include "zuv/read/name_pattern.h"

namespace {

char FoldedAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void FoldAscii(std::string& text) {
    for (char& c : text) c = FoldedAscii(c);
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

NameFilter::NameFilter(std::string text) : text_(std::move(text)), folded_(text_) {
    FoldAscii(folded_);
    pattern_ = folded_.find_first_of("*?[") != std::string::npos;
}

bool NameFilter::Keeps(std::string_view storedName) const {
    if (!Active()) return true;
    // The user typed what the grid shows: the name decoded to UTF-8. An ASCII name is its own UTF-8.
    if (IsAscii(storedName)) {
        name_.assign(storedName);
    } else {
        name_ = zuv::AnsiToUtf8(storedName);
    }
    // Folding only ASCII letters leaves every other byte of UTF-8 as it is, so both sides stay UTF-8.
    FoldAscii(name_);
    if (pattern_) return zuv::MatchesPattern(folded_, name_);
    return name_.find(folded_) != std::string::npos;
}
