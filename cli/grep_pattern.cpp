#include "cli/grep_pattern.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstring>

namespace zuv::cli {

namespace {

constexpr std::size_t RegexOverlap = std::size_t{64} << 10;
// RE2's memory for one pattern, most of it its cache of DFA states: enough that a large alternation
// of -e patterns keeps to the DFA instead of the slower NFA.
constexpr std::int64_t RegexMemory = std::int64_t{64} << 20;

std::string Re2Pattern(const std::vector<std::string>& patterns, const PatternRules& rules,
                       std::vector<std::string>& warnings) {
    std::string alternatives;
    for (const std::string& pattern : patterns) {
        if (!alternatives.empty()) alternatives += '|';
        if (rules.regex) {
            TranslatedEre translated = TranslateEre(pattern);
            warnings.insert(warnings.end(), translated.warnings.begin(), translated.warnings.end());
            alternatives += "(?:" + translated.re2 + ")";
        } else {
            alternatives += "(?:" + RE2::QuoteMeta(pattern) + ")";
        }
    }
    // (?m): ^ and $ at each line's start and end, since a whole piece of lines is searched at once.
    if (rules.wholeLines) return "(?m)^(?:" + alternatives + ")$";
    // The one group is the word; a non-word character on either side is matched outside it.
    if (rules.words) return "(?m)(?:^|\\W)(" + alternatives + ")(?:$|\\W)";
    return "(?m)" + alternatives;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : (lead & 0xf8) == 0xf0 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// With -x, -w adds nothing (a whole line has no word character around it), and the pattern has no group.
LinePattern::LinePattern(const std::vector<std::string>& patterns, const PatternRules& rules)
    : words_(rules.words && !rules.wholeLines) {
    if (patterns.size() == 1 && !rules.regex && !rules.words && !rules.wholeLines) {
        fixed_ = patterns[0];
        if (rules.ignoreCase) std::transform(fixed_.begin(), fixed_.end(), fixed_.begin(), FoldAscii);
        fixedFolded_ = rules.ignoreCase;
#ifndef __GLIBC__
        fixedSearcher_ = std::make_unique<std::boyer_moore_searcher<std::string::const_iterator>>(fixed_.begin(),
                                                                                                 fixed_.end());
#endif
        return;
    }
    RE2::Options options;
    options.set_log_errors(false);
    options.set_longest_match(true);  // POSIX's leftmost-longest match, as -o shows it
    options.set_never_nl(true);       // no match runs from one line into the next
    options.set_case_sensitive(!rules.ignoreCase);
    options.set_max_mem(RegexMemory);
    // Text is read as UTF-8; fixed strings that are not UTF-8 (Windows-1252 bytes, say) are matched
    // byte for byte instead.
    if (!rules.regex && !std::all_of(patterns.begin(), patterns.end(), IsUtf8)) {
        options.set_encoding(RE2::Options::EncodingLatin1);
    }
    regex_ = std::make_unique<RE2>(Re2Pattern(patterns, rules, warnings_), options);
    if (!regex_->ok()) throw PatternError(regex_->error());
}

LinePattern::~LinePattern() = default;

std::size_t LinePattern::overlap() const noexcept {
    if (regex_) return RegexOverlap;
    return std::max<std::size_t>(fixed_.size(), 1) - 1;
}

std::optional<MatchSpan> LinePattern::FindFixed(std::string_view text, std::size_t from, std::size_t to) const {
    const std::string_view searched = text.substr(from, to - from);
    if (fixed_.empty()) return MatchSpan{from, from};
    const void* at = nullptr;
    if (fixed_.size() == 1) {
        at = std::memchr(searched.data(), fixed_[0], searched.size());
    } else {
#ifdef __GLIBC__
        // glibc's memmem is a two-way search with vector instructions, several times faster than a
        // byte loop or std::search.
        at = memmem(searched.data(), searched.size(), fixed_.data(), fixed_.size());
#else
        const auto found = (*fixedSearcher_)(searched.begin(), searched.end()).first;
        if (found != searched.end()) at = &*found;
#endif
    }
    if (at == nullptr) return std::nullopt;
    const std::size_t start = static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
    return MatchSpan{start, start + fixed_.size()};
}

std::optional<MatchSpan> LinePattern::Find(std::string_view text, std::size_t from, std::size_t to) const {
    if (!regex_) return FindFixed(text, from, to);
    re2::StringPiece groups[2];
    const int wanted = words_ ? 2 : 1;
    if (!regex_->Match(re2::StringPiece(text.data(), text.size()), from, to, RE2::UNANCHORED, groups, wanted)) {
        return std::nullopt;
    }
    const re2::StringPiece& match = groups[wanted - 1];
    const std::size_t start = static_cast<std::size_t>(match.data() - text.data());
    return MatchSpan{start, start + match.size()};
}

void LinePattern::ForEachMatch(std::string_view line, const std::function<void(MatchSpan)>& each) const {
    std::string folded;
    if (fixedFolded_) {
        folded.resize(line.size());
        std::transform(line.begin(), line.end(), folded.begin(), FoldAscii);
        line = folded;
    }
    std::size_t from = 0;
    while (from <= line.size()) {
        const std::optional<MatchSpan> match = Find(line, from, line.size());
        if (!match) return;
        if (match->end > match->start) {
            each(*match);
            from = match->end;
        } else {
            from = match->start + 1;  // an empty match shows nothing, as with grep
        }
    }
}

}  // namespace zuv::cli
