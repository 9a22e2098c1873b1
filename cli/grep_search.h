// One stored file's search as its data is inflated, piece by piece: the lines that grep selects, found
// also where a line or a match spans two pieces, in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cli/grep_pattern.h"

namespace zuv::cli {

// Lines longer than this are searched in pieces of this size, each with what the pattern's overlap()
// keeps of the piece before it: a fixed string is found anywhere, a regular expression wherever its
// match is at most 64 KiB long.
inline constexpr std::size_t LongLinePiece = std::size_t{1} << 20;

struct ScannedLine {
    std::uint64_t number;       // from 1
    std::string_view head;      // the line's first bytes (at most the scanner's headBytes)
    std::string_view searched;  // the line, or the piece of a long line in which the pattern matched
    bool binary;                // the line holds or follows the file's first NUL byte
};

// What hears of the lines.
class LineSink {
public:
    virtual ~LineSink() = default;
    // A selected line: one that matches, or with -v one that does not. False when no more are wanted.
    virtual bool Selected(const ScannedLine& line) = 0;
    // A line that is not selected, told only to a scanner made with everyLine (for context).
    virtual void Passed(const ScannedLine& line) = 0;
};

struct ScanRules {
    bool invert = false;      // -v
    bool everyLine = false;   // tell the sink of the lines not selected too
    bool countLines = true;   // number the lines (not needed for -c, -l, -q)
    std::size_t headBytes = 1000;
};

// Feed() takes the inflated data in order, Finish() after the last piece.
class LineScanner {
public:
    LineScanner(const LinePattern& pattern, const ScanRules& rules, LineSink& sink);

    // False once the sink has asked to stop.
    bool Feed(std::span<const std::byte> data);
    void Finish();

private:
    void FeedText(std::string_view text);
    void SearchCompleteLines(std::string_view region);
    void AppendToLine(std::string_view part);
    void EndLine();
    void Tell(bool selected, const ScannedLine& line);
    std::string_view Searched(std::string_view text);

    const LinePattern& pattern_;
    ScanRules rules_;
    LineSink& sink_;
    bool stopped_ = false;
    bool binary_ = false;
    std::uint64_t lineNumber_ = 1;  // of the line that the next byte belongs to
    // The line in progress: its bytes not searched yet, from pieceStart_ on (a byte before it, kept
    // from the piece before, counts for ^ and word boundaries only). Once a long line has been
    // searched in pieces: its first bytes, and whether it has matched.
    std::string line_;
    std::size_t pieceStart_ = 0;
    std::string head_;
    bool longLine_ = false;
    bool lineMatched_ = false;
    std::string folded_;
};

}  // namespace zuv::cli
