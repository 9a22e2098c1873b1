// What `zuv grep` looks for in a stored file's data as it is inflated, piece by piece: the lines that
// hold the pattern, found also where a line or the pattern itself spans two pieces, in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <span>
#include <string>
#include <string_view>

namespace zuv::cli {

// Lines longer than this are searched in pieces of this size: a fixed string is still found across
// two pieces, a regular expression only within one.
inline constexpr std::size_t LongLinePiece = std::size_t{1} << 20;

// The pattern: a fixed string, or an extended regular expression (the egrep grammar); -i ignores the
// case of ASCII letters. Immutable once made, so one serves every thread.
class LinePattern {
public:
    // Throws std::regex_error for a regular expression that does not parse.
    LinePattern(std::string pattern, bool regex, bool ignoreCase);
    LinePattern(const LinePattern&) = delete;  // the searcher points into the text
    LinePattern& operator=(const LinePattern&) = delete;

    bool regex() const noexcept { return regex_ != nullptr; }
    bool ignoreCase() const noexcept { return ignoreCase_; }
    // The fixed string (folded to lower case with -i).
    std::string_view text() const noexcept { return text_; }

    // Whether the text of one line (or one piece of a long line) matches; with -i, `line` is folded
    // already for a fixed string.
    bool Matches(std::string_view line) const;
    // The first match of the fixed string in `text`, or npos.
    std::size_t Find(std::string_view text) const;

private:
    std::string text_;
    bool ignoreCase_;
    std::unique_ptr<std::regex> regex_;
    std::unique_ptr<std::boyer_moore_horspool_searcher<const char*>> searcher_;
};

// One file's search. Feed() takes the inflated data in order, Finish() after the last piece.
// `matched` hears of each matching line once: its number (from 1) and its first bytes (at most
// `headBytes`); it returns false when no more lines are wanted.
class LineScanner {
public:
    using MatchedLine = std::function<bool(std::uint64_t lineNumber, std::string_view head)>;

    LineScanner(const LinePattern& pattern, bool countLines, std::size_t headBytes, MatchedLine matched);

    // False once `matched` has asked to stop.
    bool Feed(std::span<const std::byte> data);
    void Finish();

    // Whether a NUL byte has come in the data so far, the piece just fed included.
    bool sawNul() const noexcept { return sawNul_; }

private:
    void SearchCompleteLines(std::string_view region);
    void AppendToLine(std::string_view part);
    void EndLine();
    bool Report(std::uint64_t lineNumber, std::string_view head);
    std::string_view Folded(std::string_view text, std::string& buffer) const;

    const LinePattern& pattern_;
    bool countLines_;
    std::size_t headBytes_;
    MatchedLine matched_;
    bool stopped_ = false;
    bool sawNul_ = false;
    std::uint64_t lineNumber_ = 1;  // of the line that the next byte belongs to
    // The line in progress: its bytes since the last piece searched, and, once a long line has been
    // searched in pieces, its first bytes and whether it has matched.
    std::string line_;
    std::string head_;
    bool longLine_ = false;
    bool lineMatched_ = false;
    std::string folded_;
};

}  // namespace zuv::cli
