#include "app/core/name_filter.h"

#include "zuv/io/ansi_text.h"
#include "zuv/read/name_pattern.h"

namespace zuv::app {

namespace {

char FoldedAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void FoldAscii(std::string& text) {
    for (char& c : text) c = FoldedAscii(c);
}

}  // namespace

NameFilter::NameFilter(std::string text) : text_(std::move(text)), folded_(text_) {
    FoldAscii(folded_);
    pattern_ = folded_.find_first_of("*?[") != std::string::npos;
    if (!pattern_) return;
    valid_ = !zuv::HasUnclosedSet(folded_);
    if (!valid_) return;
    // Past a "[" or a "\" characters may belong to a set or be escaped: nothing more is required.
    const std::string_view plain = std::string_view(folded_).substr(0, folded_.find_first_of("[\\"));
    std::size_t start = 0;
    for (std::size_t i = 0; i <= plain.size(); ++i) {
        if (i < plain.size() && plain[i] != '*' && plain[i] != '?') continue;
        if (i > start) required_.emplace_back(plain.substr(start, i - start));
        start = i + 1;
    }
}

bool NameFilter::Keeps(std::string_view storedName) const {
    if (!Active()) return true;
    // The user typed what the grid shows: the name decoded to UTF-8. An ASCII name is its own UTF-8 and
    // is folded as it is copied; folding only ASCII letters leaves every other byte of UTF-8 as it is,
    // so both sides stay UTF-8.
    name_.resize(storedName.size());
    std::size_t i = 0;
    for (; i < storedName.size() && static_cast<unsigned char>(storedName[i]) < 0x80; ++i) {
        name_[i] = FoldedAscii(storedName[i]);
    }
    if (i < storedName.size()) {
        name_ = zuv::AnsiToUtf8(storedName);
        FoldAscii(name_);
    }
    if (pattern_) {
        for (const std::string& run : required_) {
            if (name_.find(run) == std::string::npos) return false;
        }
        return zuv::MatchesPattern(folded_, name_);
    }
    return name_.find(folded_) != std::string::npos;
}

}  // namespace zuv::app
