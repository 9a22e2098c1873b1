// What `zuv grep` looks for: one or more fixed strings or GNU extended regular expressions, as grep's
// -E -F -i -w -x read them. A lone fixed string is searched with memmem; anything else runs on RE2,
// whose time grows linearly with the text, whatever the pattern.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/grep_ere.h"

namespace re2 {
class RE2;
}

namespace zuv::cli {

struct PatternRules {
    bool regex = false;       // -E: each pattern a GNU extended regular expression
    bool ignoreCase = false;  // -i
    bool words = false;       // -w: a match with no word character right before or after it
    bool wholeLines = false;  // -x: a match that is the whole line
};

struct MatchSpan {
    std::size_t start;
    std::size_t end;
};

char FoldAscii(char c);

// Immutable once made, so one serves every thread.
class LinePattern {
public:
    // Throws PatternError for a pattern that does not parse; the message names what is wrong.
    LinePattern(const std::vector<std::string>& patterns, const PatternRules& rules);
    ~LinePattern();
    LinePattern(const LinePattern&) = delete;
    LinePattern& operator=(const LinePattern&) = delete;

    // With a lone fixed string and -i, the text searched must be folded to lower case (FoldAscii)
    // first: Find() then compares folded bytes.
    bool searchesFoldedText() const noexcept { return fixedFolded_; }
    // What a long line searched in pieces keeps of one piece for the next, so that a match across
    // two pieces is found: the whole fixed string less one byte, or 64 KiB for a regular expression.
    std::size_t overlap() const noexcept;
    const std::vector<std::string>& warnings() const noexcept { return warnings_; }

    // The first match in text[from, to), which never holds a newline. What lies before `from` and
    // after `to` counts for ^, $ and word boundaries: a piece of a long line passes its neighbours.
    std::optional<MatchSpan> Find(std::string_view text, std::size_t from, std::size_t to) const;
    // Each non-empty match in one line, left to right, as -o prints them (folding the line itself).
    void ForEachMatch(std::string_view line, const std::function<void(MatchSpan)>& each) const;

private:
    std::optional<MatchSpan> FindFixed(std::string_view text, std::size_t from, std::size_t to) const;

    std::string fixed_;  // the lone fixed string, folded with -i
    bool fixedFolded_ = false;
#ifndef __GLIBC__
    // Boyer-Moore's first match costs time linear in the text; glibc's memmem is used where it is.
    std::unique_ptr<std::boyer_moore_searcher<std::string::const_iterator>> fixedSearcher_;
#endif
    bool words_ = false;
    std::unique_ptr<re2::RE2> regex_;  // null for a lone fixed string
    std::vector<std::string> warnings_;
};

}  // namespace zuv::cli
